// The painting benchmarks' chart: 32,767 points of a smooth curve with a ripple, drawn on a
// control of the design size, as bench/compare_tools.sh and compare_snapshot.sh chart them.
#pragma once

#include <cmath>
#include <cstdint>

#include "control/curvetta_control.h"
#include "platform/runtime/bounded_array.h"

namespace tessil::bench {

/// Sizes and shows `control` at the design size and draws the ripple on it.
inline void drawRippleChart(control::Curvetta& control) {
  control.resize(6495, 4710);
  control.show();
  platform::DoubleArray table({{1, 2}, {1, 32767}});
  for (int32_t i = 0; i < 32767; ++i) {
    table.at({1, i + 1}) = i * 0.01;
    table.at({2, i + 1}) = 100 + 50 * std::sin(i * 0.01) + 8 * std::sin(i * 0.073);
  }
  control.drawLinear(table, 1);
}

}  // namespace tessil::bench
