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
/// view. Without a view (Home) the whole query is read as the chart's first drawing read it,
/// reduced to the surface, and drawn with autoView and drawFromRecordset: the very picture
/// of the query drawn without a view.
class QueryViewReading final : public ViewReading {
 public:
  QueryViewReading(plot::ViewQuery query, ChartControl& control);

  Rows read(const std::optional<control::ChartView>& view, int32_t pixelWidth) override;
  void cancel() noexcept override;
  void show(const std::optional<control::ChartView>& view, const Rows& rows) override;

 private:
  double surfaceWidthFor(int32_t pixelWidth) const;
  Rows readWhole(int32_t pixelWidth, const std::shared_ptr<platform::QueryCancel>& cancel) const;

  const plot::ViewQuery query_;
  ChartControl& control_;
  // Copies of what a read needs of the chart, so the worker never reads the control.
  const bool logarithmicX_;
  const double surfaceWidth_;
  const int32_t pixelWidth_;
  std::mutex mutex_;
  std::shared_ptr<platform::QueryCancel> running_;
};

}  // namespace tessil::host
