// One series against three of 32,767 points each: through the control (addSeries of ready
// tables, then the whole control's PNG) and through the typed API (addSeries of x and y
// spans, then the whole control painted). Each series lies above the one before, so every
// addition moves the mapping and redraws what is drawn (Shifted); or inside the first
// one's range, so the mapping stays and only the new series is drawn (Inside).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/curvetta_control.h"
#include "host/hosting/painting_module.h"
#include "host/hosting/picture_elements.h"
#include "platform/runtime/bounded_array.h"
#include "tessil/chart.h"

namespace tessil::bench {
namespace {

constexpr int32_t kPoints = 32767;

enum class Placement { Shifted, Inside };

double xOf(int32_t i) { return i; }
// Series s: the first one's wave moved up by s (Shifted), or shrunk towards its middle (Inside).
double yOf(int32_t i, int32_t s, Placement placement) {
  const double wave = 100 * std::sin(i / 4000.0) + 20 * std::sin(i / 300.0);
  return placement == Placement::Shifted ? wave + 40 * s : wave / (1 + s);
}

platform::DoubleArray tableOf(int32_t s, Placement placement) {
  platform::DoubleArray tabla({{1, 2}, {1, kPoints}});
  for (int32_t i = 0; i < kPoints; ++i) {
    tabla.at({1, i + 1}) = xOf(i);
    tabla.at({2, i + 1}) = yOf(i, s, placement);
  }
  return tabla;
}

// A new control for each chart, as a one-shot host makes it; the painter loaded once.
void controlSeries(benchmark::State& state, Placement placement) {
  const auto count = static_cast<int32_t>(state.range(0));
  std::vector<platform::DoubleArray> tables;
  for (int32_t s = 0; s < count; ++s) tables.push_back(tableOf(s, placement));
  const std::unique_ptr<host::ControlPictures> painter = host::createPainter();
  for (auto _ : state) {
    control::Curvetta control;
    control.resize(6495, 4710);
    control.show();
    for (int32_t s = 0; s < count; ++s) control.addSeries(tables[static_cast<std::size_t>(s)], u"series");
    benchmark::DoNotOptimize(painter->encode(host::elementsOf(control), host::PictureFormat::Png, 1));
  }
}

void ControlSeriesShifted(benchmark::State& state) { controlSeries(state, Placement::Shifted); }
BENCHMARK(ControlSeriesShifted)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
void ControlSeriesInside(benchmark::State& state) { controlSeries(state, Placement::Inside); }
BENCHMARK(ControlSeriesInside)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The drawing alone: the members, without the picture.
void ControlSeriesDrawingShifted(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  std::vector<platform::DoubleArray> tables;
  for (int32_t s = 0; s < count; ++s) tables.push_back(tableOf(s, Placement::Shifted));
  for (auto _ : state) {
    control::Curvetta control;
    control.resize(6495, 4710);
    control.show();
    for (int32_t s = 0; s < count; ++s) control.addSeries(tables[static_cast<std::size_t>(s)], u"series");
    benchmark::DoNotOptimize(control.grafico().displayList().segments.size());
  }
}
BENCHMARK(ControlSeriesDrawingShifted)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void typedSeries(benchmark::State& state, Placement placement) {
  const auto count = static_cast<int32_t>(state.range(0));
  std::vector<double> x(kPoints);
  std::vector<std::vector<double>> ys(static_cast<std::size_t>(count), std::vector<double>(kPoints));
  for (int32_t i = 0; i < kPoints; ++i) {
    x[static_cast<std::size_t>(i)] = xOf(i);
    for (int32_t s = 0; s < count; ++s)
      ys[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] = yOf(i, s, placement);
  }
  const Library library{TESSIL_LIBRARY_FILE};
  for (auto _ : state) {
    Chart chart{library};
    for (int32_t s = 0; s < count; ++s)
      chart.addSeries(x, ys[static_cast<std::size_t>(s)], "series " + std::to_string(s));
    benchmark::DoNotOptimize(chart.paint());
  }
}

void TypedSeriesShifted(benchmark::State& state) { typedSeries(state, Placement::Shifted); }
BENCHMARK(TypedSeriesShifted)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
void TypedSeriesInside(benchmark::State& state) { typedSeries(state, Placement::Inside); }
BENCHMARK(TypedSeriesInside)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessil::bench
