// Fewer points for a polyline that is only to be drawn: those no renderer could show go, and
// for a raster, those that change no pixel.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "platform/elements/element.h"
#include "reduce/run_reduction.h"

namespace tessil::host {

struct CurvePoint {
  double x;
  double y;
};

/// Brings a polyline down, as its points come, to what shapes it in columns `columnWidth`
/// wide: each run of consecutive points within one column comes down to at most four, in
/// their order: the run's first and last points and its lowest and highest. The line
/// through them covers the same rows of that column, so a picture `columnWidth` a pixel
/// shows the same curve; a chart of tens of thousands of points across a few hundred pixels
/// keeps four points a pixel column. A polyline of four points or fewer is kept whole. One
/// polyline a reduction; nothing is held but the run in hand.
class ColumnReduction {
 public:
  explicit ColumnReduction(double columnWidth) : columnWidth_(columnWidth) {}

  /// The polyline's next point; `emit(point)` gets the points kept, in their order.
  template <typename Emit>
  void add(const CurvePoint& point, Emit&& emit) {
    if (count_ < head_.size()) {
      head_[count_++] = point;
      return;
    }
    if (count_++ == head_.size())
      for (const CurvePoint& p : head_) reduce(p, emit);
    reduce(point, emit);
  }
  /// Ends the polyline, emitting what its last run keeps.
  template <typename Emit>
  void finish(Emit&& emit) {
    if (count_ <= head_.size()) {
      for (std::size_t i = 0; i < count_; ++i) emit(head_[i]);
    } else {
      runs_.end(emit);
    }
  }

 private:
  template <typename Emit>
  void reduce(const CurvePoint& point, Emit&& emit) {
    runs_.add(point, std::floor(point.x / columnWidth_), point.x, point.y, emit);
  }

  double columnWidth_;
  std::array<CurvePoint, 4> head_{};
  std::size_t count_ = 0;
  plot::RunReduction<CurvePoint> runs_{false};
};

/// Leaves out the points of a polyline that a renderer could not show: a point that lies
/// within a sixteenth of a pixel (at scale 1) of the line the polyline is heading along,
/// further along it, extends that line instead of starting a new one. A stroker's time
/// grows with every point, and a table of 32,767 points over a few hundred pixels is mostly
/// such points; the line drawn strays from every point by less than an eighth of a pixel,
/// keeps every turn back and every spike, and ends on the true last point.
class PolylineSimplifier {
 public:
  static constexpr double kTolerance = platform::kTwipsPerPixel / 16;

  /// A polyline starting at (x, y), which the caller has moved to.
  void start(double x, double y) {
    originX_ = x, originY_ = y;
    pending_ = false;
  }
  /// The next point; `lineTo` gets the points that are kept, as they are decided.
  template <typename LineTo>
  void add(double x, double y, LineTo&& lineTo) {
    if (pending_ && length_ >= kTolerance) {
      const double qx = x - originX_, qy = y - originY_;
      const double across = std::abs(directionX_ * qy - directionY_ * qx) / length_;
      const double along = (directionX_ * qx + directionY_ * qy) / length_;
      if (across < kTolerance && along >= pendingAlong_) {
        pendingX_ = x, pendingY_ = y, pendingAlong_ = along;
        return;
      }
      lineTo(pendingX_, pendingY_);
      originX_ = pendingX_, originY_ = pendingY_;
    }
    // The first point at least the tolerance away from the origin sets the heading.
    pendingX_ = x, pendingY_ = y, pending_ = true;
    directionX_ = x - originX_, directionY_ = y - originY_;
    length_ = std::hypot(directionX_, directionY_);
    pendingAlong_ = length_;
  }
  /// Ends the polyline on its last point.
  template <typename LineTo>
  void finish(LineTo&& lineTo) {
    if (pending_) lineTo(pendingX_, pendingY_);
    pending_ = false;
  }

 private:
  double originX_ = 0, originY_ = 0;
  double pendingX_ = 0, pendingY_ = 0, pendingAlong_ = 0;
  double directionX_ = 0, directionY_ = 0, length_ = 0;
  bool pending_ = false;
};

}  // namespace tessil::host
