// The series of a chart: each line's name, colour and points, read from a table or a
// recordset, with gaps where a value is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordsets/recordset.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/color.h"

namespace tessil::control {

/// The most series one chart holds, and the most points of one series (the drawing
/// members' 16-bit count).
inline constexpr std::size_t kMostSeries = 32;
inline constexpr int32_t kMostSeriesPoints = 32767;

/// The smallest and largest x and y of a series' points that are not gaps.
struct SeriesExtents {
  double minX;
  double maxX;
  double minY;
  double maxY;
};

/// The extents of both, each bound the outer of the two.
SeriesExtents unionOf(const SeriesExtents& a, const SeriesExtents& b) noexcept;

/// One line of the chart. A point whose x or y is NaN is a gap: the line breaks there.
struct ChartSeries {
  std::u16string name;
  /// Unset: the first series draws in the plot surface's foreground colour, the others
  /// in the palette's colour for their place.
  std::optional<platform::OleColor> color;
  /// The x of each point; none where they step evenly: then the x of point i is evenX(i),
  /// bit for bit the value read.
  std::vector<double> x;
  std::vector<double> y;
  /// Worked out by the readers below; unset for the series a drawing member keeps, until a
  /// series is added over it (measuredExtents).
  std::optional<SeriesExtents> extents{};
  double xStart = 0;
  double xStep = 0;
  double xDivisor = 1;

  std::size_t size() const noexcept { return y.size(); }
  double evenX(std::size_t i) const noexcept {
    const double units = xStart + static_cast<double>(i) * xStep;
    // A division by 1 changes no bit: the usual steps are not divided at all.
    return xDivisor == 1 ? units : units / xDivisor;
  }
  double xAt(std::size_t i) const noexcept { return x.empty() ? evenX(i) : x[i]; }
};

/// The series' extents, worked out and kept in it when it has none yet. The series holds at
/// least one point that is not a gap.
const SeriesExtents& measuredExtents(ChartSeries& series);

/// The colour of series `index` (from 1) where none was set: eight colours that stay
/// distinct for readers with any common colour-vision deficiency, in turn.
platform::OleColor paletteColor(std::size_t index);

/// The points of a table drawLinear has drawn, as they are: x from row 1 and y from row 2.
ChartSeries keptSeries(const platform::DoubleArray& tabla);

/// Points 1 to the upper bound of the table's second dimension, x from row 1 and y from
/// row 2, read as drawLinear reads them (elements (1, 1) and (2, 1) first: error 9 where the
/// table lacks them). More than kMostSeriesPoints points is error 6. An infinite value is
/// error 6; a NaN is error 6 too unless `gaps`, when it makes a gap. A series of gaps alone
/// is error 94.
ChartSeries seriesFromTable(const platform::DoubleArray& tabla, std::u16string name, bool gaps);

/// The records from the first: x is field 0 divided by 1000, y is field `col`, as
/// drawFromRecordset reads them. A `col` the records lack is error 3265 naming it. A Null
/// (or a NaN) is error 94 (6) unless `gaps`, when it makes a gap; more than
/// kMostSeriesPoints records is error 6; no records is the recordset's error 3021, gaps
/// alone error 94.
ChartSeries seriesFromRecordset(platform::Recordset& records, int16_t col, std::u16string name, bool gaps);

}  // namespace tessil::control
