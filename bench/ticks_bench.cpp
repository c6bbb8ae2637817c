// The ticks of one axis, worked out in process: round, log and time ticks over ranges of
// every size, as a chart asks for them on each draw.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/runtime/time_zone.h"
#include "plot/log_ticks.h"
#include "plot/round_ticks.h"
#include "plot/time_ticks.h"

namespace tessil::bench {
namespace {

// Ranges from 1e-9 to 1e12 wide, some off zero, some negative.
std::vector<std::pair<double, double>> numberRanges() {
  std::vector<std::pair<double, double>> ranges;
  for (int exponent = -9; exponent <= 12; ++exponent) {
    const double width = 3.7 * std::pow(10.0, exponent);
    ranges.emplace_back(0, width);
    ranges.emplace_back(-width / 3, width);
    ranges.emplace_back(-width * 12.5, -width * 11.5);
  }
  return ranges;
}

void roundTicksPerAxis(benchmark::State& state) {
  const auto ranges = numberRanges();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [low, high] = ranges[i++ % ranges.size()];
    benchmark::DoNotOptimize(plot::roundTicks(low, high, 8, plot::TickFit::Cover, u'.'));
  }
}
BENCHMARK(roundTicksPerAxis);

void logTicksPerAxis(benchmark::State& state) {
  const double highs[] = {1e3, 7e5, 1e12, 3e20};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(plot::logTicks(0.02, highs[i++ % 4], 8, plot::TickFit::Cover, u'.'));
}
BENCHMARK(logTicksPerAxis);

void timeTicksPerAxis(benchmark::State& state) {
  // A second to a century from 2027-01-03T14:30:00Z.
  const double spans[] = {1, 60, 3600, 86400, 86400 * 31, 86400 * 365, 86400 * 36525.0};
  const auto& zone = state.range(0) == 0 ? platform::utcTimeZone() : platform::hostTimeZone();
  std::size_t i = 0;
  for (auto _ : state) {
    const double span = spans[i++ % 7];
    benchmark::DoNotOptimize(plot::timeTicks(1798986600, 1798986600 + span, 8, zone, u'.'));
  }
}
BENCHMARK(timeTicksPerAxis)->Arg(0)->Arg(1)->ArgName("host_zone");

}  // namespace
}  // namespace tessil::bench
