// Ticks of a logarithmic (base 10) axis: powers of ten, and the minor ticks between them.
#pragma once

#include <vector>

#include "plot/round_ticks.h"

namespace tessil::plot {

struct LogTicks {
  /// The labelled ticks; low and high are the range the axis maps, in data units.
  AxisTicks major;
  /// The unlabelled ticks between them, ascending.
  std::vector<double> minor;
};

/// Log ticks for `low`..`high` (either order), both above 0. The labelled ticks are powers of
/// ten, every decade while they fit in `capacity`, else every 2nd, 5th, 10th... decade with the
/// skipped powers as minor ticks; with every decade labelled the minor ticks are 2..9 x 10^k.
/// A range inside one decade (no two powers in it when the ticks fit inside) is labelled at
/// 1, 2 and 5 x 10^k instead, the other multiples minor. Labels are decimals from 10^-3 up to
/// 10^6 and powers of ten ("10⁻⁶", "10⁹") beyond. A bound at or below 0 is error 5, naming it.
LogTicks logTicks(double low, double high, int capacity, TickFit fit, char16_t decimalSeparator);

}  // namespace tessil::plot
