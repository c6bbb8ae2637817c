// A chart's query series read again for a view.
#include "host/embedding/query_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/elements/element.h"
#include "platform/recordsets/recordset_sources.h"
#include "reduce/pixel_run_reduction.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::embedding {

namespace {

using platform::ErrorNumber;

// Seventeen significant digits tell any two different doubles apart, so a message never shows
// unequal bounds as the same number; 0.1 reads 0.10000000000000001. The longest result, such as
// -1.7976931348623157e+308, has 24 characters and fits the buffer.
std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Of each record only x and the field drawn are read and kept, as the chart's draw keeps them.
platform::RecordLimits drawnFieldsOnly(int16_t column) {
  // The callback holds its own copy of the column, as it is called after this function has
  // returned. Field 0 is x.
  platform::RecordLimits limits;
  limits.drawnFields = [column](const std::vector<std::string>&) { return std::vector<int16_t>{0, column}; };
  return limits;
}

}  // namespace

// Finiteness is tested first because a NaN bound compares false with everything and would pass
// both order tests below. Equal bounds are refused too: a view has some width and height.
void checkView(const View& view) {
  for (const double bound : {view.minX, view.maxX, view.minY, view.maxY})
    if (!std::isfinite(bound))
      platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue, "a view's bounds are finite, not " + shown(bound));
  if (view.minX >= view.maxX)
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                              "a view's xmin is below its xmax, not " + shown(view.minX) + " >= " + shown(view.maxX));
  if (view.minY >= view.maxY)
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                              "a view's ymin is below its ymax, not " + shown(view.minY) + " >= " + shown(view.maxY));
}

// All arguments are checked before the first query runs. The series are then read one after
// another under the one cancel, and an error in any of them leaves no partial rows.
ViewRows readViewRows(const QuerySource& source, const View& view, int32_t pixelWidth, platform::QueryCancel& cancel) {
  checkView(view);
  if (pixelWidth < 1 || pixelWidth > std::numeric_limits<int16_t>::max())
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                              "a view is read for 1 to 32767 pixels, not " + std::to_string(pixelWidth));
  // Testing the lower bound is enough, as checkView has put maxX above it.
  if (source.logarithmicX && view.minX <= 0)
    platform::raiseErrorAbout(ErrorNumber::InvalidProcedureCall,
                              "a logarithmic x axis takes values above 0, not " + shown(view.minX));
  // At the chart's own pixel width its recorded surface width is taken as it is, since that need
  // not be a whole number of twips per pixel. Any other width is computed: 800 pixels at 15 twips
  // give 12000.
  const double surfaceWidth = pixelWidth == source.pixelWidth
                                  ? source.surfaceWidth
                                  : pixelWidth * static_cast<double>(platform::kTwipsPerPixel);
  const plot::ViewColumns columns(view.minX, view.maxX, source.logarithmicX, surfaceWidth, pixelWidth);
  ViewRows rows;
  rows.view = view;
  rows.pixelWidth = pixelWidth;
  for (const QuerySeries& series : source.series) {
    // A copy, because the source is const and its gaps setting has to go into each query.
    plot::ViewQuery query = series.query;
    query.gaps = source.gaps ? plot::ViewGaps::Breaks : plot::ViewGaps::Refused;
    const std::vector<plot::ViewPoint> points = plot::readQueryView(query, columns, cancel);
    ViewRows::Series& read = rows.series.emplace_back();
    read.name = series.name;
    read.x.reserve(points.size());
    read.y.reserve(points.size());
    for (const plot::ViewPoint& p : points) {
      // x and y stay parallel: the same index in both is one point.
      read.x.push_back(p.x);
      read.y.push_back(p.y);
    }
  }
  return rows;
}

namespace {

// The query's recordset with the chart's reduction, stoppable by `cancel`.
platform::RecordsetRef openKept(const plot::ViewQuery& query, platform::RowReducerRef reducer,
                                const std::shared_ptr<platform::QueryCancel>& cancel) {
  return platform::openRecordset({.kind = query.source == plot::ViewQuery::Source::PostgreSQL ? "postgresql" : "sqlite",
                                  .location = query.location,
                                  .statement = query.sql,
                                  .reducer = std::move(reducer),
                                  .limits = drawnFieldsOnly(query.column),
                                  .cancel = cancel,
                                  .allowPrivilegedRole = query.allowPrivilegedRole});
}

}  // namespace

// Only the first series is read, whatever number the source holds.
WholeQueryRecords readWholeQuery(const QuerySource& source, const std::shared_ptr<platform::QueryCancel>& cancel) {
  if (source.series.empty())
    platform::raiseErrorAbout(ErrorNumber::InvalidProcedureCall, "the chart has no query to read");
  const plot::ViewQuery& query = source.series.front().query;
  // The reduction drawFromRecordset makes for the surface, from the copies of its sizes.
  auto reducer = std::make_shared<plot::PixelRunReduction>(query.column, source.surfaceWidth, source.pixelWidth);
  platform::RecordsetRef records;
  try {
    records = openKept(query, std::move(reducer), cancel);
    // Every record now, so that the draw on the chart's thread replays them.
    while (!records->eof()) records->moveNext();
  } catch (...) {
    // SQLite's stop is an interrupted query to it; to the reader it is the cancel.
    if (cancel->cancelled()) platform::raiseError(ErrorNumber::UserInterrupt);
    throw;
  }
  // A cancel can also arrive without making the read throw, for instance after the last record;
  // the records are then dropped and the caller still gets error 18.
  if (cancel->cancelled()) platform::raiseError(ErrorNumber::UserInterrupt);
  return {records, query.column};
}

// The RunningReads must outlive this object, whose destructor uses its mutex and list again.
RunningReads::Read::Read(RunningReads& reads) : reads_(reads), cancel_(std::make_shared<platform::QueryCancel>()) {
  const std::lock_guard<std::mutex> lock(reads_.mutex_);
  reads_.running_.push_back(cancel_);
}

RunningReads::Read::~Read() {
  const std::lock_guard<std::mutex> lock(reads_.mutex_);
  // Shared pointers compare by address, so this removes just this read's entry, in whatever order
  // reads end.
  std::erase(reads_.running_, cancel_);
}

void RunningReads::cancelAll() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Entries stay listed until their reads end. The lock keeps reads from joining or leaving during
  // the loop.
  for (const auto& cancel : running_) cancel->cancel();
}

}  // namespace tessil::embedding
