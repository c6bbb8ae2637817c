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

// Takes a series' x point by point, keeping none while each is, bit for bit, the first plus
// its index times the step from the first to the second.
class EvenX {
 public:
  EvenX(ChartSeries& series, std::size_t count) : series_(series), count_(count) {}

  void take(std::size_t i, double x) {
    if (!even_) {
      series_.x[i] = x;
      return;
    }
    if (i == 0) {
      first_ = x;
      series_.xStart = x;
      return;
    }
    if (i == 1) {
      series_.xStep = x - series_.xStart;
      if (!same(series_.evenX(0), first_)) return unevenAt(i, x);
    }
    if (!same(series_.evenX(i), x)) unevenAt(i, x);
  }

  // A single point is kept as it is unless its value comes out of the steps.
  void end() {
    if (even_ && count_ == 1 && !same(series_.evenX(0), first_)) series_.x.assign(1, first_);
  }

 private:
  static bool same(double a, double b) noexcept { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

  // The first x off the steps: those before it were the steps' values, so they are written out.
  void unevenAt(std::size_t i, double x) {
    even_ = false;
    series_.x.resize(count_);
    series_.x[0] = first_;
    for (std::size_t j = 1; j < i; ++j) series_.x[j] = series_.evenX(j);
    series_.x[i] = x;
  }

  ChartSeries& series_;
  std::size_t count_;
  bool even_ = true;
  double first_ = 0;
};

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
  EvenX xs(series, count);
  SeriesExtents extents = kNoExtents;
  const plot::PointRows rows(tabla);
  for (int32_t p = 1; p <= last; ++p) {
    double x = seriesValue(rows.x(p), gaps, p);
    double y = seriesValue(rows.y(p), gaps, p);
    // A point missing either coordinate is a gap in both, so no half point is ever drawn.
    if (std::isnan(x) || std::isnan(y)) x = y = kGap;
    xs.take(static_cast<std::size_t>(p - 1), x);
    series.y[static_cast<std::size_t>(p - 1)] = y;
    widen(extents, x, y);
  }
  xs.end();
  checkHasPoints(extents);
  series.extents = extents;
  return series;
}

ChartSeries keptSeries(const platform::DoubleArray& tabla) {
  const plot::PointRows rows(tabla);
  const int32_t last = tabla.upperBound(2);
  ChartSeries series;
  series.y.assign(PointColumn<1>{rows, 1}, PointColumn<1>{rows, last + 1});
  // The steps are checked in locals, so the loop keeps everything in registers.
  const double start = rows.x(1), step = last > 1 ? rows.x(2) - start : 0;
  for (int32_t p = 1; p <= last; ++p)
    if (std::bit_cast<uint64_t>(start + static_cast<double>(p - 1) * step) != std::bit_cast<uint64_t>(rows.x(p))) {
      series.x.assign(PointColumn<0>{rows, 1}, PointColumn<0>{rows, last + 1});
      return series;
    }
  series.xStart = start;
  series.xStep = step;
  return series;
}

ChartSeries seriesFromRecordset(platform::Recordset& records, int16_t col, std::u16string name, bool gaps) {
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
