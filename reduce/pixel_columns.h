// The pixel column of the plot surface in which the recordset renderer draws each record.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/runtime/variant.h"

namespace tessil::plot {

/// The pixel column of a row as arithmetic a database can do itself: with x = field 0 /
/// xDivisor and t = (x - lowX) * scaleX, the column is floor(single(t) / unitsPerPixel),
/// held to -1 on the left of the surface and to pixelWidth on its right. A reduction in a
/// source's own SQL must reproduce every step in double precision, and leave to the
/// reduction's own rule (the row kept as it is) any row where it cannot.
struct ColumnFormula {
  double xDivisor = 1;
  double lowX = 0;
  double scaleX = 0;
  double unitsPerPixel = 1;
  int32_t pixelWidth = 0;
};

/// Places records as plotRecordset does, for a surface of `surfaceWidth` scale units
/// (its ScaleWidth) whose image is `pixelWidth` pixels wide: the horizontal scale from the
/// first and last x, X = (x - first x) * scaleX in double precision, narrowed to single
/// precision as Line receives it, then divided into pixels as the picture box divides it.
/// Columns left of the surface are all -1 and those right of it all pixelWidth, as Line
/// draws nothing between two points beyond the same edge.
class PixelColumns {
 public:
  PixelColumns(double surfaceWidth, int32_t pixelWidth, const platform::Variant& firstXField,
               const platform::Variant& lastXField);
  /// The same for a mapping whose x runs from lowX to highX, as a point table's does.
  PixelColumns(double surfaceWidth, int32_t pixelWidth, double lowX, double highX);

  /// The column of a record with these x and y fields; none when the record cannot be
  /// placed: its x or y does not convert, y is not finite, or X overflows. Without a
  /// mapping (the x range is zero or gives no finite scale) every record that converts
  /// falls in column 0.
  std::optional<double> column(const platform::Variant& xField, const platform::Variant& yField) const;

  /// The column of an x, or none when X overflows (0 without a mapping).
  std::optional<double> columnOfX(double x) const;

  /// The X that fall in one column: low <= X < high. Empty (no X) where the ends cannot
  /// be told exactly.
  struct Span {
    double column = 0;
    double low = 0;
    double high = 0;
    bool holds(float X) const { return X >= low && X < high; }
  };
  /// columnOfX, for an x whose X likely falls in the column of the x before it: `recent`
  /// is that column's span, and becomes the span of the column found.
  std::optional<double> columnOfX(double x, Span& recent) const;

  /// The columns as arithmetic; none without a mapping.
  std::optional<ColumnFormula> formula() const;

 private:
  void map(double surfaceWidth, const auto& lowX, const auto& highX);
  std::optional<float> pointX(double x) const;
  double columnOfPoint(float X) const;
  Span spanOf(double column) const;

  int32_t pixelWidth_;
  bool mapped_ = false;
  double lowX_ = 0;
  double scaleX_ = 0;
};

}  // namespace tessil::plot
