// drawLinear and drawPolynomial at the control's design size, against a bare loop that
// rasterizes the same segments into a plain pixel buffer with no checks and no notices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/allocation_counter.h"
#include "control/curvetta_control.h"
#include "platform/runtime/bounded_array.h"
#include "platform/elements/surface_observer.h"

namespace tessil::bench {
namespace {

constexpr int32_t kTablePoints = 32767;
// 0 to 32 765 by 1: 32 766 samples, every x an exact integer.
constexpr double kIntervalEnd = 32765;
constexpr int16_t kDegree = 5;

// Takes the refresh notice after every segment, as a window would, and only counts it.
class RefreshCounter : public platform::SurfaceObserver {
 public:
  void refreshed(const platform::PictureBox&, platform::PixelRegion changed) override {
    ++refreshes;
    benchmark::DoNotOptimize(changed);
  }
  int64_t refreshes = 0;
};

std::vector<double> tableXs() {
  std::vector<double> xs(kTablePoints);
  for (int32_t i = 0; i < kTablePoints; ++i) xs[static_cast<std::size_t>(i)] = i;
  return xs;
}

std::vector<double> tableYs() {
  std::vector<double> ys(kTablePoints);
  for (int32_t i = 0; i < kTablePoints; ++i) ys[static_cast<std::size_t>(i)] = 100 * std::sin(i * 0.002) + 0.01 * i;
  return ys;
}

platform::DoubleArray pointTable(const std::vector<double>& xs, const std::vector<double>& ys) {
  platform::DoubleArray tabla({{1, 2}, {1, static_cast<int32_t>(xs.size())}});
  for (int32_t i = 0; i < static_cast<int32_t>(xs.size()); ++i) {
    tabla.at({1, i + 1}) = xs[static_cast<std::size_t>(i)];
    tabla.at({2, i + 1}) = ys[static_cast<std::size_t>(i)];
  }
  return tabla;
}

// 1e4 · t(t − 0.2)(t − 0.5)(t − 0.8)(t − 1) with t = x / 32 765: a quintic with four humps
// across the surface, its coefficients scaled to x.
std::vector<double> quinticCoefficients() {
  std::vector<double> c{1e4};
  for (double root : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    std::vector<double> next(c.size() + 1, 0.0);
    for (std::size_t j = 0; j < c.size(); ++j) {
      next[j + 1] += c[j];
      next[j] -= root * c[j];
    }
    c = next;
  }
  for (std::size_t j = 0; j < c.size(); ++j) c[j] /= std::pow(kIntervalEnd, static_cast<double>(j));
  return c;
}

platform::DoubleArray coefficientColumn(const std::vector<double>& c) {
  platform::DoubleArray coef({{1, static_cast<int32_t>(c.size())}, {1, 1}});
  for (int32_t j = 0; j < static_cast<int32_t>(c.size()); ++j) coef.at({j + 1, 1}) = c[static_cast<std::size_t>(j)];
  return coef;
}

// The floor: a plain 368 x 220 buffer (the design-size surface at 15 twips a pixel) and a
// Bresenham walk with the ends clamped to it. Every segment of these curves lies inside the
// surface, so clamping draws what clipping draws.
class PlainRaster {
 public:
  static constexpr int32_t kWidth = 368;
  static constexpr int32_t kHeight = 220;

  void line(float x1, float y1, float x2, float y2) {
    int32_t x = toPixel(x1, kWidth), y = toPixel(y1, kHeight);
    const int32_t xEnd = toPixel(x2, kWidth), yEnd = toPixel(y2, kHeight);
    const int32_t dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
    const int32_t stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
      pixels[static_cast<std::size_t>(y * kWidth + x)] = 0x0000FF;
      if (x == xEnd && y == yEnd) break;
      const int32_t doubled = 2 * error;
      if (doubled >= dy) error += dy, x += stepX;
      if (doubled <= dx) error += dx, y += stepY;
    }
  }

  /// The number of pixels in which this buffer and the control's plot surface differ, one
  /// showing the curve where the other shows the background.
  int64_t differencesFrom(const control::Curvetta& control) const {
    const auto& image = control.grafico().image();
    if (image.width() != kWidth || image.height() != kHeight) return kWidth * kHeight;
    const platform::Rgb background = image.pixel(0, 0);
    int64_t differences = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        differences +=
            (pixels[static_cast<std::size_t>(y * kWidth + x)] != 0xFFFFFF) != (image.pixel(x, y) != background);
    return differences;
  }

  std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, 0xFFFFFF);

 private:
  static int32_t toPixel(float twips, int32_t size) {
    return std::clamp(static_cast<int32_t>(twips / 15.0), 0, size - 1);
  }
};

// The mapping the renderers share, without its checks.
struct BareMapping {
  double height, lowX, scaleX, scaleY, baseY;
  BareMapping(double width, double h, double lowX_, double highX, double lowY, double highY) : height(h), lowX(lowX_) {
    const double s = width / (highX - lowX_);
    scaleX = s - std::min(0.1, 0.01 * std::fabs(s));
    scaleY = h / (highY - lowY);
    baseY = lowY - 0.1;
  }
  float x(double v) const { return static_cast<float>((v - lowX) * scaleX); }
  float y(double v) const { return static_cast<float>(height - (v - baseY) * scaleY); }
};

constexpr double kSurfaceWidth = 5520.75;
constexpr double kSurfaceHeight = 3297;

control::HostServices servicesFor(RefreshCounter& counter) {
  control::HostServices services;
  services.surfaceObserver = &counter;
  services.decimalSeparator = u'.';
  return services;
}

void reportPoints(benchmark::State& state, int64_t points, int64_t allocationsBefore) {
  state.SetItemsProcessed(state.iterations() * points);
  // Seconds per point, printed with its prefix (as 24.1ns).
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] =
      static_cast<double>(allocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}

// drawLinear of the table again and again; with `readPixels`, the surface's pixels are read
// after each drawing, as saveGraph reads them.
void drawLinearOver(benchmark::State& state, bool readPixels) {
  RefreshCounter counter;
  control::Curvetta control(servicesFor(counter));
  control.resize(6495, 4710);
  const auto tabla = pointTable(tableXs(), tableYs());
  const int64_t allocations = allocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(control.drawLinear(tabla, 0));
    if (readPixels) benchmark::DoNotOptimize(control.grafico().image().pixels().data());
  }
  reportPoints(state, kTablePoints, allocations);
  if (counter.refreshes != state.iterations() * (kTablePoints - 1)) state.SkipWithError("a refresh went missing");
}

void BM_DrawLinear(benchmark::State& state) { drawLinearOver(state, false); }
BENCHMARK(BM_DrawLinear)->Unit(benchmark::kMicrosecond);

void BM_DrawLinearPixels(benchmark::State& state) { drawLinearOver(state, true); }
BENCHMARK(BM_DrawLinearPixels)->Unit(benchmark::kMicrosecond);

void BM_DrawLinearFloor(benchmark::State& state) {
  RefreshCounter counter;
  const auto xs = tableXs();
  const auto ys = tableYs();
  PlainRaster raster;
  for (auto _ : state) {
    const double maxX = *std::max_element(xs.begin(), xs.end()), minX = *std::min_element(xs.begin(), xs.end());
    const double maxY = *std::max_element(ys.begin(), ys.end()) + 10, minY = *std::min_element(ys.begin(), ys.end());
    std::fill(raster.pixels.begin(), raster.pixels.end(), 0xFFFFFF);
    const BareMapping m(kSurfaceWidth, kSurfaceHeight, minX, maxX, minY, maxY);
    for (std::size_t p = 1; p < xs.size(); ++p) raster.line(m.x(xs[p - 1]), m.y(ys[p - 1]), m.x(xs[p]), m.y(ys[p]));
    benchmark::DoNotOptimize(raster.pixels.data());
    benchmark::ClobberMemory();
  }
  reportPoints(state, kTablePoints, allocationCount());
  control::Curvetta control(servicesFor(counter));
  control.resize(6495, 4710);
  control.drawLinear(pointTable(xs, ys), 0);
  state.counters["pixels_unlike_control"] = static_cast<double>(raster.differencesFrom(control));
}
BENCHMARK(BM_DrawLinearFloor)->Unit(benchmark::kMicrosecond);

void BM_DrawPolynomial(benchmark::State& state) {
  RefreshCounter counter;
  control::Curvetta control(servicesFor(counter));
  control.resize(6495, 4710);
  const auto coef = coefficientColumn(quinticCoefficients());
  const int64_t allocations = allocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(control.drawPolynomial(coef, 0, kIntervalEnd, 1, kDegree));
  reportPoints(state, static_cast<int64_t>(kIntervalEnd) + 1, allocations);
  if (counter.refreshes != state.iterations() * static_cast<int64_t>(kIntervalEnd))
    state.SkipWithError("a refresh went missing");
}
BENCHMARK(BM_DrawPolynomial)->Unit(benchmark::kMicrosecond);

// The same samples, the same general power per term, the same segments, nothing checked.
void BM_DrawPolynomialFloor(benchmark::State& state) {
  const auto c = quinticCoefficients();
  const auto points = static_cast<std::size_t>(kIntervalEnd) + 1;
  std::vector<double> xs(points), ys(points);
  PlainRaster raster;
  // Read at run time, so that the powers stay general ones as in the control, rather than
  // products the compiler works out from a known exponent.
  int degree = kDegree;
  benchmark::DoNotOptimize(degree);
  for (auto _ : state) {
    double x = 0;
    for (std::size_t i = 0; i < points; ++i, x += 1) {
      double y = c[0];
      for (int j = 1; j <= degree; ++j) y = std::pow(x, j) * c[static_cast<std::size_t>(j)] + y;
      xs[i] = x;
      ys[i] = y;
    }
    const double maxY = *std::max_element(ys.begin(), ys.end()) + 10, minY = *std::min_element(ys.begin(), ys.end());
    std::fill(raster.pixels.begin(), raster.pixels.end(), 0xFFFFFF);
    const BareMapping m(kSurfaceWidth, kSurfaceHeight, 0, kIntervalEnd, minY, maxY);
    for (std::size_t p = 1; p < points; ++p) raster.line(m.x(xs[p - 1]), m.y(ys[p - 1]), m.x(xs[p]), m.y(ys[p]));
    benchmark::DoNotOptimize(raster.pixels.data());
    benchmark::ClobberMemory();
  }
  reportPoints(state, static_cast<int64_t>(points), allocationCount());
  RefreshCounter counter;
  control::Curvetta control(servicesFor(counter));
  control.resize(6495, 4710);
  control.drawPolynomial(coefficientColumn(c), 0, kIntervalEnd, 1, kDegree);
  state.counters["pixels_unlike_control"] = static_cast<double>(raster.differencesFrom(control));
}
BENCHMARK(BM_DrawPolynomialFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessil::bench
