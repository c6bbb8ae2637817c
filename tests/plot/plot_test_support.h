// What the plot tests share: point tables, a recorder of surface notices, error capture.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/curvetta_control.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/runtime_error.h"
#include "platform/elements/surface_observer.h"
#include "platform/runtime/utf16.h"
#include "tests/support/error_of.h"

namespace tessil::testing {

/// A segment as the surface was handed it, in single precision.
struct Segment {
  float x1, y1, x2, y2;
  friend bool operator==(const Segment&, const Segment&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << '(' << s.x1 << ", " << s.y1 << ") - (" << s.x2 << ", " << s.y2 << ')';
  }
};

/// Records every notice of a surface, in order: "cls", "line" and "refresh".
class SurfaceRecorder : public platform::SurfaceObserver {
 public:
  void cleared(const platform::PictureBox&) override { events.push_back("cls"); }
  void lineDrawn(const platform::PictureBox&, float x1, float y1, float x2, float y2) override {
    events.push_back("line");
    segments.push_back({x1, y1, x2, y2});
  }
  void refreshed(const platform::PictureBox&, platform::PixelRegion) override { events.push_back("refresh"); }

  void clear() {
    events.clear();
    segments.clear();
  }

  std::vector<std::string> events;
  std::vector<Segment> segments;
};

/// The array with these bounds and these elements in storage order (first subscript fastest).
inline platform::DoubleArray arrayOf(std::vector<platform::ArrayBound> bounds, const std::vector<double>& elements) {
  platform::DoubleArray array(std::move(bounds));
  auto storage = array.elements();
  for (std::size_t i = 0; i < elements.size() && i < storage.size(); ++i) storage[i] = elements[i];
  return array;
}

/// A point table (1 to 2, first to first + n - 1): row 1 the x values, row 2 the y values.
inline platform::DoubleArray pointTable(const std::vector<double>& xs, const std::vector<double>& ys,
                                        int32_t first = 1) {
  const auto n = static_cast<int32_t>(xs.size());
  platform::DoubleArray table({{1, 2}, {first, first + n - 1}});
  for (int32_t i = 0; i < n; ++i) {
    table.at({1, first + i}) = xs[static_cast<std::size_t>(i)];
    table.at({2, first + i}) = ys[static_cast<std::size_t>(i)];
  }
  return table;
}

/// A coefficient column: coef(j + 1, 1) = coefficients[j].
inline platform::DoubleArray coefficients(std::initializer_list<double> values) {
  return arrayOf({{1, static_cast<int32_t>(values.size())}, {1, 1}}, values);
}

/// The five captions of a label array, as UTF-8.
inline std::vector<std::string> captions(const platform::LabelArray& labels) {
  std::vector<std::string> texts;
  for (int16_t i = 0; i < labels.count(); ++i) texts.push_back(platform::toUtf8(labels.item(i).caption()));
  return texts;
}

/// A control at its design size whose surface notices go to `recorder`, with '.' as the
/// decimal separator.
inline control::HostServices servicesFor(SurfaceRecorder& recorder) {
  control::HostServices services;
  services.surfaceObserver = &recorder;
  services.decimalSeparator = u'.';
  return services;
}

/// The four stored extents of a control.
struct Extents {
  double maxX, minX, maxY, minY;
  friend bool operator==(const Extents&, const Extents&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Extents& e) {
    return out << "maxX " << e.maxX << ", minX " << e.minX << ", maxY " << e.maxY << ", minY " << e.minY;
  }
};

inline Extents extentsOf(const control::Curvetta& c) { return {c.getMaxX(), c.getMinX(), c.getMaxY(), c.getMinY()}; }

/// A control at its design size (plot surface 5520.75 x 3297 twips, 368 x 220 pixels)
/// whose surface notices are recorded.
class ControlTest : public ::testing::Test {
 protected:
  ControlTest() { control.resize(6495, 4710); }

  /// Runs `call` on the control and returns the number of the error it raised, or 0.
  int32_t errorOfCall(const std::function<platform::Variant(control::Curvetta&)>& call) {
    return errorOf([&] { EXPECT_TRUE(call(control).isEmpty()); });
  }

  SurfaceRecorder recorder;
  control::Curvetta control{servicesFor(recorder)};
};

}  // namespace tessil::testing
