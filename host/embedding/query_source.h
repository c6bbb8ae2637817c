// The query a chart was drawn from with reduce on, kept so that each new view can be read
// again from the database, on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/recordsets/query_cancel.h"
#include "reduce/query_view_read.h"
#include "tessil/chart.h"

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
};

/// Error 380 unless the view's bounds are finite with min below max, as setView demands.
void checkView(const View& view);

/// The rows of every series of `source` for `view` on a surface `pixelWidth` pixels wide
/// (the source's own surface width where it is that wide, else 15 scale units a pixel).
/// Errors as plot::readQueryView; 380 for a view setView refuses or a width outside 1 to
/// 32767.
ViewRows readViewRows(const QuerySource& source, const View& view, int32_t pixelWidth, platform::QueryCancel& cancel);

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
