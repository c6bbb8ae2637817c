// The query a chart was drawn from with reduce on, kept so that each new view can be read
// again from the database, on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordsets/kept_recordset.h"
#include "platform/recordsets/query_cancel.h"
#include "platform/recordsets/recordset.h"
#include "reduce/query_view_read.h"
#include "tessil/chart.h"

namespace tessil {

/// What ViewReader::readWhole hands to Chart::showView: every record read and kept, so the
/// control's draw replays them without the database.
struct WholeQueryRecords {
  platform::RecordsetRef records;
  int16_t column = 1;
};

}  // namespace tessil

namespace tessil::embedding {

/// One series of the chart read from a query.
struct QuerySeries {
  plot::ViewQuery query;
  std::string name;
};

/// What a view's rows are read with: the chart's query series and, from the chart as it was
/// when they were taken, its x scale and its plot surface's width (in scale units and in
/// pixels). Copies only: nothing in it refers to the chart.
struct QuerySource {
  std::vector<QuerySeries> series;
  bool logarithmicX = false;
  double surfaceWidth = 0;
  int32_t pixelWidth = 0;
  /// Gaps on: a NULL or NaN y breaks the line; off, it is refused as the draw refuses it.
  bool gaps = false;
  /// The view the whole query was last drawn in, the data's extents; none if never.
  std::optional<View> home;
  /// The view the chart was set to; none without one.
  std::optional<View> view;
};

/// Error 380 unless the view's bounds are finite with min below max, as setView demands.
void checkView(const View& view);

/// The rows of every series of `source` for `view` on a surface `pixelWidth` pixels wide
/// (the source's own surface width where it is that wide, else 15 scale units a pixel).
/// Errors as plot::readQueryView; 380 for a view setView refuses or a width outside 1 to
/// 32767.
ViewRows readViewRows(const QuerySource& source, const View& view, int32_t pixelWidth, platform::QueryCancel& cancel);

/// The first series' whole query read as drawFromRecordset reads it with reduce on and no
/// view, reduced to the source's surface, every record read and kept: the records the
/// control draws. Errors as that draw's read; 18 when `cancel` stops it.
WholeQueryRecords readWholeQuery(const QuerySource& source, const std::shared_ptr<platform::QueryCancel>& cancel);

/// The reads running on one ViewReader, each stoppable by one cancel from any thread.
class RunningReads {
 public:
  /// Registered for as long as it lives.
  class Read {
   public:
    explicit Read(RunningReads& reads);
    ~Read();
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    platform::QueryCancel& cancel() { return *cancel_; }
    const std::shared_ptr<platform::QueryCancel>& sharedCancel() const { return cancel_; }

   private:
    RunningReads& reads_;
    std::shared_ptr<platform::QueryCancel> cancel_;
  };

  /// Stops every read running now; a read that starts later runs.
  void cancelAll();

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<platform::QueryCancel>> running_;
};

}  // namespace tessil::embedding
