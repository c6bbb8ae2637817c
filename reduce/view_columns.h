// The pixel columns of a chart's view: where the chart's own mapping draws each x.
#pragma once

#include <cstdint>

#include "platform/elements/element.h"
#include "plot/chart_mapping.h"

namespace tessil::plot {

/// The pixel column in which a chart with a view draws a point of x, as planChart maps and
/// cuts it: the place of x on the view's axis, offset by the cut's margin and back, narrowed
/// to single precision, divided into pixels. The image's columns and kEdgeColumns more each
/// side are columns of their own; every point left of them is column -kEdgeColumns - 1 and
/// every point right of them column pixelWidth + kEdgeColumns: what lies that far out draws
/// nothing on the image but the segment that comes in from there.
class ViewColumns {
 public:
  /// The columns beyond each edge of the image that are columns of their own: a picture
  /// strokes the curve cut kPictureClipMargin past its surface, a pixel wide with round
  /// ends, so rows just past an edge show in the image's edge column; with every column the
  /// cut holds kept as the image's are, it strokes the same line from the rows kept as from
  /// all of them. One more than the margin holds, for a point on the margin's far edge.
  static constexpr int32_t kEdgeColumns = static_cast<int32_t>(kPictureClipMargin / platform::kTwipsPerPixel) + 1;

  /// For a view whose x runs from minX to maxX (log10 of each when `logarithmic`) over a
  /// surface `surfaceWidth` scale units wide whose image is `pixelWidth` pixels wide.
  ViewColumns(double minX, double maxX, bool logarithmic, double surfaceWidth, int32_t pixelWidth);

  int32_t pixelWidth() const { return pixelWidth_; }
  /// The column of x, -kEdgeColumns - 1 to pixelWidth + kEdgeColumns; NaN x (or one at or
  /// below 0 on a log axis) has none and gives -kEdgeColumns - 2.
  int32_t column(double x) const;
  /// An x range outside which every x falls left or right of every column of its own, for a
  /// source to bound its reading by: the view widened by kEdgeColumns and two pixels more
  /// each way.
  double readFrom() const { return readFrom_; }
  double readTo() const { return readTo_; }

  /// The mapping as arithmetic, for a source that computes columns itself:
  /// place = (x - origin) * scale, in double precision, on a linear axis.
  bool logarithmic() const { return logarithmic_; }
  double origin() const { return origin_; }
  double scale() const { return scale_; }
  double surfaceWidth() const { return surfaceWidth_; }

 private:
  AxisMapping mapping_;
  bool logarithmic_;
  double surfaceWidth_;
  int32_t pixelWidth_;
  double origin_;
  double scale_;
  double readFrom_;
  double readTo_;
};

}  // namespace tessil::plot
