// The whole control's picture of a 32,767-segment chart in each format, and the PNG
// compression levels the snapshot chose among, with the bytes each gives.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/hosting/picture_elements.h"
#include "bench/ripple_chart.h"
#include "control/curvetta_control.h"
#include "painting/control_painter.h"
#include "painting/png_writer.h"

namespace tessil::bench {
namespace {

// The chart of bench/compare_tools.sh: a smooth curve with a ripple, at the design size;
// `viewed`, drawn through a view of its extents, where the painter counts the points its
// trace keeps to tell a dense band.
struct Chart {
  control::Curvetta control;
  explicit Chart(bool viewed = false) {
    if (viewed) control.setView(0, 327.66, 42, 158);
    drawRippleChart(control);
  }
};

// The chart painted whole at scale 1, as the window and the PNG encoder are given it.
struct PaintedChart : Chart {
  host::ControlPainter painter{std::nullopt};
  host::PictureSize size = painter.pictureSize(host::elementsOf(control), 1);
  std::vector<uint32_t> pixels =
      std::vector<uint32_t>(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  explicit PaintedChart(bool viewed = false) : Chart(viewed) {
    painter.paintArgb(host::elementsOf(control), 1, pixels.data(), size.width, size.height, size.width * 4);
  }
};

void PictureOfTheChart(benchmark::State& state, host::PictureFormat format, int scale, bool viewed = false) {
  Chart chart(viewed);
  host::ControlPainter painter(std::nullopt);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = painter.encode(host::elementsOf(chart.control), format, scale).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(PictureOfTheChart, png, host::PictureFormat::Png, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureOfTheChart, png_scale2, host::PictureFormat::Png, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureOfTheChart, png_view, host::PictureFormat::Png, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureOfTheChart, png_scale2_view, host::PictureFormat::Png, 2, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureOfTheChart, svg, host::PictureFormat::Svg, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureOfTheChart, pdf, host::PictureFormat::Pdf, 1)->Unit(benchmark::kMillisecond);

// The chart's curve alone rasterized over a painted picture, as the window strokes what a
// push adds: every segment, from the first.
void CurveOfTheChart(benchmark::State& state, bool viewed) {
  PaintedChart chart(viewed);
  for (auto _ : state)
    chart.painter.paintSegmentsArgb(host::elementsOf(chart.control), 0, chart.pixels.data(), chart.size.width,
                                    chart.size.height, chart.size.width * 4);
}
BENCHMARK_CAPTURE(CurveOfTheChart, whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CurveOfTheChart, view, true)->Unit(benchmark::kMillisecond);

// The painted pixels (241 colours, so written with a palette) encoded at each compression
// level (the snapshot uses 1).
void PngSettings(benchmark::State& state) {
  const PaintedChart chart;
  const host::PngSettings settings{static_cast<int>(state.range(0))};
  std::size_t bytes = 0;
  for (auto _ : state)
    bytes = host::encodePng(chart.pixels.data(), chart.size.width, chart.size.height, chart.size.width * 4, settings)
                .size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(PngSettings)->ArgName("palette_level")->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessil::bench
