// Reading the 32,767-point CSV table that `curvetta table` draws, from memory, so the
// figure is the parse alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "host/commands/csv_table.h"

namespace tessil::bench {
namespace {

// The table of bench/compare_tools.sh: a smooth curve with a ripple, two decimals of x and
// four of y.
std::string pointsCsv() {
  std::string text = "x,y\n";
  char row[64];
  for (int i = 0; i < 32767; ++i) {
    std::snprintf(row, sizeof row, "%.2f,%.4f\n", i * 0.01, 100 + 50 * std::sin(i * 0.01) + 8 * std::sin(i * 0.073));
    text += row;
  }
  return text;
}

void BM_ReadCsvTable(benchmark::State& state) {
  const std::string text = pointsCsv();
  for (auto _ : state) {
    std::istringstream in(text);
    auto table = host::readCsvTable(in, "points.csv");
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadCsvTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessil::bench
