// The series of a chart read from tables and recordsets.
#include "control/chart_series.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <cmath>
#include <limits>
#include <string>

#include "platform/runtime/checked_arithmetic.h"
#include "plot/point_rows.h"
#include "platform/runtime/runtime_error.h"
#include "plot/record_values.h"

namespace tessil::control {

namespace {

using platform::ErrorNumber;

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

// Okabe and Ito's palette as 0x00BBGGRR, the yellow late: it reads worst on white.
constexpr std::array<platform::OleColor, 8> kPalette = {
    0xB27200,  // blue
    0x005ED5,  // vermilion
    0x739E00,  // bluish green
    0xA779CC,  // reddish purple
    0x009FE6,  // orange
    0xE9B456,  // sky blue
    0x000000,  // black
    0x42E4F0,  // yellow
};

// A value of a series: finite as it is, NaN a gap where gaps are on, anything else error 6.
double seriesValue(double value, bool gaps, int32_t point) {
  if (std::isfinite(value)) return value;
  if (std::isnan(value) && gaps) return kGap;
  platform::raiseErrorAbout(ErrorNumber::Overflow, "point " + std::to_string(point) + " of the series is " +
                                                       (std::isnan(value) ? "not a number" : "infinite"));
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr SeriesExtents kNoExtents{kInfinity, -kInfinity, kInfinity, -kInfinity};

// Widens `e` to hold a point; a gap leaves it as it is. On a tie the bound stays the one met
// first, so a 0 and a -0 come out as the first of them.
void widen(SeriesExtents& e, double x, double y) noexcept {
  if (std::isnan(x)) return;
  e.minX = std::min(e.minX, x);
  e.maxX = std::max(e.maxX, x);
  e.minY = std::min(e.minY, y);
  e.maxY = std::max(e.maxY, y);
}

SeriesExtents extentsOf(const ChartSeries& series) noexcept {
  SeriesExtents e = kNoExtents;
  for (std::size_t i = 0; i < series.size(); ++i) widen(e, series.xAt(i), series.y[i]);
  return e;
}

bool same(double a, double b) noexcept { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Whether every x, read by `xAt`, is bit for bit what `steps` makes of its index.
template <typename XAt>
bool follows(const ChartSeries& steps, XAt xAt, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!same(steps.evenX(i), xAt(i))) return false;
  return true;
}

// Powers of ten a decimal x is tried with, each exact in a double.
constexpr std::array<double, 10> kPowersOfTen = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Sets the series' steps where its x, read by `xAt`, step evenly, and returns whether they
// do: from the first by the difference of the first two, or, for decimals (as read from
// text, where 0.1 + 2 x 0.1 is not 0.3), as whole numbers of tenths, hundredths... over
// the power of ten.
template <typename XAt>
bool takeSteps(ChartSeries& series, XAt xAt, std::size_t count) {
  const double x0 = xAt(0), x1 = count > 1 ? xAt(1) : x0;
  ChartSeries steps;
  steps.xStart = x0;
  steps.xStep = x1 - x0;
  bool found = follows(steps, xAt, count);
  for (std::size_t d = 1; !found && d < kPowersOfTen.size(); ++d) {
    const double scale = kPowersOfTen[d];
    steps.xStart = std::nearbyint(x0 * scale);
    steps.xStep = std::nearbyint(x1 * scale) - steps.xStart;
    steps.xDivisor = scale;
    // The fewest decimals that give the first two back are the ones the rest are tried with.
    if (same(steps.evenX(0), x0) && same(steps.evenX(1), x1)) {
      found = follows(steps, xAt, count);
      break;
    }
  }
  if (!found) return false;
  series.xStart = steps.xStart;
  series.xStep = steps.xStep;
  series.xDivisor = steps.xDivisor;
  return true;
}

// Extents still infinite are those of a series of gaps alone.
void checkHasPoints(const SeriesExtents& extents) {
  if (extents.minX <= extents.maxX) return;
  platform::raiseErrorAbout(ErrorNumber::InvalidUseOfNull, "the series has no point that is not a gap");
}

void checkPointCount(int64_t count) {
  if (count > kMostSeriesPoints)
    platform::raiseErrorAbout(ErrorNumber::Overflow,
                              "a series holds at most " + std::to_string(kMostSeriesPoints) + " points");
}

// The x (Row 0) or y (Row 1) of point after point, as an iterator a vector is assigned from:
// the vector is then sized once and filled in one pass, neither cleared first nor checked
// for room at every point (that check cost more than the drawing of the point).
template <int Row>
struct PointColumn {
  using iterator_category = std::forward_iterator_tag;
  using value_type = double;
  using difference_type = std::ptrdiff_t;
  using pointer = const double*;
  using reference = double;

  const plot::PointRows* rows = nullptr;
  int32_t point = 0;

  PointColumn(const plot::PointRows& r, int32_t p) : rows(&r), point(p) {}
  double operator*() const noexcept { return Row == 0 ? rows->x(point) : rows->y(point); }
  PointColumn& operator++() noexcept {
    ++point;
    return *this;
  }
  PointColumn operator++(int) noexcept {
    PointColumn before = *this;
    ++point;
    return before;
  }
  bool operator==(const PointColumn& other) const noexcept { return point == other.point; }
};

// A column the records lack is refused naming it and the fields there are, before any
// record is read.
void checkField(const platform::Recordset& records, int16_t col) {
  const int16_t count = records.fields().count();
  if (col >= 0 && col < count) return;
  const std::string fields = count == 0 ? std::string("the records have no fields")
                                        : "the records have fields 0 to " + std::to_string(count - 1);
  platform::raiseErrorAbout(ErrorNumber::ItemNotFound, "column " + std::to_string(col) + " is not a field; " + fields);
}

}  // namespace

platform::OleColor paletteColor(std::size_t index) { return kPalette[(index - 1) % kPalette.size()]; }

SeriesExtents unionOf(const SeriesExtents& a, const SeriesExtents& b) noexcept {
  return {std::min(a.minX, b.minX), std::max(a.maxX, b.maxX), std::min(a.minY, b.minY), std::max(a.maxY, b.maxY)};
}

const SeriesExtents& measuredExtents(ChartSeries& series) {
  if (!series.extents) series.extents = extentsOf(series);
  return *series.extents;
}

ChartSeries seriesFromTable(const platform::DoubleArray& tabla, std::u16string name, bool gaps) {
  tabla.at({1, 1});
  tabla.at({2, 1});
  const int32_t last = tabla.upperBound(2);
  checkPointCount(last);
  ChartSeries series;
  series.name = std::move(name);
  const auto count = static_cast<std::size_t>(last);
  // Sized once and written in place: no check for room at every point.
  series.y.resize(count);
  SeriesExtents extents = kNoExtents;
  const plot::PointRows rows(tabla);
  for (int32_t p = 1; p <= last; ++p) {
    double x = seriesValue(rows.x(p), gaps, p);
    double y = seriesValue(rows.y(p), gaps, p);
    // A point missing either coordinate is a gap in both, so no half point is ever drawn.
    if (std::isnan(x) || std::isnan(y)) x = y = kGap;
    series.y[static_cast<std::size_t>(p - 1)] = y;
    widen(extents, x, y);
  }
  checkHasPoints(extents);
  series.extents = extents;
  // The x as read: a gap where y is one, the table's value elsewhere.
  const auto xAt = [&](std::size_t i) { return std::isnan(series.y[i]) ? kGap : rows.x(static_cast<int32_t>(i) + 1); };
  if (!takeSteps(series, xAt, count)) {
    series.x.resize(count);
    for (std::size_t i = 0; i < count; ++i) series.x[i] = xAt(i);
  }
  return series;
}

ChartSeries keptSeries(const platform::DoubleArray& tabla) {
  const plot::PointRows rows(tabla);
  const int32_t last = tabla.upperBound(2);
  ChartSeries series;
  series.y.assign(PointColumn<1>{rows, 1}, PointColumn<1>{rows, last + 1});
  // The usual steps, a sum of whole steps, are checked first in locals, which the loop keeps
  // in registers; evenX then gives the same bits.
  const double start = rows.x(1), step = last > 1 ? rows.x(2) - start : 0;
  int32_t p = 1;
  while (p <= last && same(start + static_cast<double>(p - 1) * step, rows.x(p))) ++p;
  if (p > last) {
    series.xStart = start;
    series.xStep = step;
  } else if (!takeSteps(
                 series, [&rows](std::size_t i) { return rows.x(static_cast<int32_t>(i) + 1); },
                 static_cast<std::size_t>(last))) {
    series.x.assign(PointColumn<0>{rows, 1}, PointColumn<0>{rows, last + 1});
  }
  return series;
}

ChartSeries seriesFromRecordset(platform::Recordset& records, int16_t col, std::u16string name, bool gaps) {
  checkField(records, col);
  ChartSeries series;
  series.name = std::move(name);
  records.moveFirst();
  int32_t point = 0;
  while (!records.eof()) {
    ++point;
    checkPointCount(point);
    const platform::Variant xField = records.fields().item(0).value();
    const platform::Variant yField = records.fields().item(col).value();
    double x = kGap, y = kGap;
    if (!(gaps && (xField.isNull() || yField.isNull()))) {
      x = seriesValue(plot::recordX(records), gaps, point);
      y = seriesValue(plot::recordY(records, col), gaps, point);
    }
    if (std::isnan(x) || std::isnan(y)) x = y = kGap;
    series.x.push_back(x);
    series.y.push_back(y);
    records.moveNext();
  }
  const SeriesExtents extents = extentsOf(series);
  checkHasPoints(extents);
  series.extents = extents;
  return series;
}

}  // namespace tessil::control
