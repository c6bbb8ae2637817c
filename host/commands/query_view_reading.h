// A query drawn reduced in a window, read again from the database for each view the
// window's gestures ask for.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "host/hosting/chart_control.h"
#include "platform/recordsets/query_cancel.h"
#include "reduce/query_view_read.h"

namespace tessil::host {

/// Reads `query` for a view on the window's worker thread, each read on a connection of its
/// own, reduced by the database to the view's pixel columns; draws what it read on the
/// control with setView and drawLinear, one unnamed series as drawFromRecordset draws in a
/// view. The data's extents are the chart's extents when the reading is made (after the
/// chart's first drawing), read again as a view of their own.
class QueryViewReading final : public ViewReading {
 public:
  QueryViewReading(plot::ViewQuery query, ChartControl& control);

  Rows read(const std::optional<control::ChartView>& view, int32_t pixelWidth) override;
  void cancel() noexcept override;
  void show(const std::optional<control::ChartView>& view, const Rows& rows) override;

 private:
  control::ChartView viewOrExtents(const std::optional<control::ChartView>& view) const;

  const plot::ViewQuery query_;
  ChartControl& control_;
  // Copies of what a read needs of the chart, so the worker never reads the control.
  const control::ChartView extents_;
  const bool logarithmicX_;
  const double surfaceWidth_;
  const int32_t pixelWidth_;
  std::mutex mutex_;
  std::shared_ptr<platform::QueryCancel> running_;
};

}  // namespace tessil::host
