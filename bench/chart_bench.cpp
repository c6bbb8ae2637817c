// What the typed API costs over calling the control by name with variants, as a host of this
// tree does: a query of the four extents, and drawLinear of tables of 100 to 32,767 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/hosting/chart_control.h"
#include "platform/component/host/object_creation.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/variant.h"
#include "tessil/chart.h"
#include "tessil/curvetta.h"

namespace {

using tessil::platform::Variant;

// Gives the whole numbers from 0 to count - 1 in ascending order, so 100 points end at x = 99.
std::vector<double> xs(int64_t count) {
  std::vector<double> x(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i);
  return x;
}

// Takes the sine of a hundredth of each index, so one wave spans about 628 points: 100 points show
// less than a sixth of a wave, 32,767 about 52 waves.
std::vector<double> ys(int64_t count) {
  std::vector<double> y(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::sin(static_cast<double>(i) * 0.01);
  return y;
}

void TypedExtents(benchmark::State& state) {
  tessil::Chart chart{tessil::Library{TESSIL_LIBRARY_FILE}};
  for (auto _ : state) benchmark::DoNotOptimize(chart.extents());
}
BENCHMARK(TypedExtents);

void ByNameExtents(benchmark::State& state) {
  tessil::host::ChartControl control(tessil::platform::createObject(TESSIL_LIBRARY_FILE, tessil::kCurvettaClassId));
  // One iteration makes all four calls, to stand against the single extents() call of
  // TypedExtents; the two times compare per iteration, not per call.
  for (auto _ : state)
    for (const char* name : {"getMaxX", "getMinX", "getMaxY", "getMinY"})
      benchmark::DoNotOptimize(tessil::platform::toDouble(control.call(name)));
}
BENCHMARK(ByNameExtents);

void TypedDrawLinear(benchmark::State& state) {
  tessil::Chart chart{tessil::Library{TESSIL_LIBRARY_FILE}};
  // Both vectors are filled before the timed loop, so only drawLinear is measured.
  const std::vector<double> x = xs(state.range(0)), y = ys(state.range(0));
  for (auto _ : state) chart.drawLinear(x, y);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TypedDrawLinear)->Arg(100)->Arg(4096)->Arg(32767)->Unit(benchmark::kMicrosecond);

// The table built once, as a host that keeps its data in the control's own layout would.
void ByNameDrawLinear(benchmark::State& state) {
  tessil::host::ChartControl control(tessil::platform::createObject(TESSIL_LIBRARY_FILE, tessil::kCurvettaClassId));
  control.resize(6495, 4710);
  control.show();
  const auto count = static_cast<int32_t>(state.range(0));
  auto tabla =
      std::make_shared<tessil::platform::DoubleArray>(std::vector<tessil::platform::ArrayBound>{{1, 2}, {1, count}});
  const std::vector<double> x = xs(count), y = ys(count);
  // The array counts from 1 in both dimensions, the vectors from 0, hence i + 1. The first index
  // picks the coordinate, 1 for x and 2 for y: with 100 points, the last pass writes x[99] to {1,
  // 100} and y[99] to {2, 100}.
  for (int32_t i = 0; i < count; ++i) {
    tabla->at({1, i + 1}) = x[static_cast<std::size_t>(i)];
    tabla->at({2, i + 1}) = y[static_cast<std::size_t>(i)];
  }
  const Variant arguments[] = {Variant::array(tabla), Variant::integer(1)};
  for (auto _ : state) control.call("drawLinear", arguments);
  // Counts points rather than calls, so the reported rate compares across table sizes and with
  // TypedDrawLinear.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ByNameDrawLinear)->Arg(100)->Arg(4096)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace
