// The curve's polylines drawn by Anti-Grain Geometry's anti-aliased line renderer into a
// coverage mask held in the picture's own alpha bytes, laid over its pixels one colour at
// a time.
#include "painting/curve_rasterization.h"

#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_outline_aa.h>
#include <agg_rendering_buffer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace tessil::host {

namespace {

// The mask is the alpha byte of each of the picture's opaque pixels, holding 255 less the
// pixel's coverage: 255, nothing covered, is what every pixel holds already, so the mask
// needs no memory and no clearing of its own. A mask pixel keeps the most coverage any
// line gave it: where polylines of one colour cross or double back, the curve is covered
// once, as one stroked shape would be, not darkened.
struct MostCoverage {
  using color_type = agg::gray8;
  using value_type = agg::int8u;
  static void blend_pix(value_type* p, value_type, value_type alpha, agg::cover_type cover) {
    *p = std::min<value_type>(*p, 255 - agg::gray8::mult_cover(alpha, cover));
  }
  static void blend_pix(value_type* p, value_type, value_type alpha) { *p = std::min<value_type>(*p, 255 - alpha); }
};
// Every fourth byte from the fourth: the alpha of 0xAARRGGBB words in memory.
using MaskFormat = agg::pixfmt_alpha_blend_gray<MostCoverage, agg::rendering_buffer, 4, 3>;
using MaskRenderer = agg::renderer_base<MaskFormat>;
using LineRenderer = agg::renderer_outline_aa<MaskRenderer>;

// Coverage in sixteen steps, as four by four samples a pixel would give.
struct SixteenShades {
  double operator()(double coverage) const { return std::round(coverage * 16) / 16; }
};

// The line renderer's fixed-point unit, a 256th of a pixel.
constexpr double kSubpixel = agg::line_subpixel_scale;
// Below this distance the line renderer takes two points for one.
constexpr double kMergeDistance = 1.5;

// Points of the surface's twips in the mask's pixels.
struct MaskTransform {
  double factor, left, top;
  double x(const CurvePoint& p) const { return left + p.x * factor; }
  double y(const CurvePoint& p) const { return top + p.y * factor; }
};

// A polyline given to the line renderer in the mask's pixels.
class PolylineSource {
 public:
  PolylineSource(std::span<const CurvePoint> points, const MaskTransform& to) : points_(points), to_(to) {}

  void rewind(unsigned) { next_ = 0; }
  unsigned vertex(double* x, double* y) {
    if (next_ >= points_.size()) return agg::path_cmd_stop;
    *x = to_.x(points_[next_]);
    *y = to_.y(points_[next_]);
    return next_++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
  }

 private:
  std::span<const CurvePoint> points_;
  const MaskTransform& to_;
  std::size_t next_ = 0;
};

// The part of the mask a run of one colour has covered, in whole pixels.
struct Box {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;  // right, bottom included
  void add(double x, double y, double reach) {
    left = std::min(left, static_cast<int32_t>(std::floor(x - reach)));
    top = std::min(top, static_cast<int32_t>(std::floor(y - reach)));
    right = std::max(right, static_cast<int32_t>(std::ceil(x + reach)));
    bottom = std::max(bottom, static_cast<int32_t>(std::ceil(y + reach)));
  }
};

// Eight pixels at a time, in vectors the compiler maps to the machine's: their 0xAARRGGBB
// words and each channel of them.
using EightWords = uint32_t __attribute__((vector_size(32)));
using EightChannels = uint16_t __attribute__((vector_size(16)));

constexpr uint32_t kOpaque = 0xFF000000u;

// Lays the colour over the pixels in `box` of the mask's part of the picture by the
// coverage their alpha holds, and makes them opaque again for the next colour: eight at a
// time where any of them is covered, the rest one by one.
void layOver(const ArgbPixels& mask, Box box, platform::Rgb color) {
  box.left = std::max(box.left, 0), box.top = std::max(box.top, 0);
  box.right = std::min(box.right, mask.width - 1), box.bottom = std::min(box.bottom, mask.height - 1);
  const std::array<uint16_t, 4> with = wordChannels(color);
  for (int32_t y = box.top; y <= box.bottom; ++y) {
    auto* const row = reinterpret_cast<uint32_t*>(mask.data + static_cast<std::ptrdiff_t>(y) * mask.stride);
    int32_t x = box.left;
    for (; x + 8 <= box.right + 1; x += 8) {
      EightWords words;
      std::memcpy(&words, row + x, sizeof words);
      std::array<uint64_t, 4> pairs;
      std::memcpy(pairs.data(), &words, sizeof words);
      constexpr uint64_t kBothOpaque = uint64_t{kOpaque} << 32 | kOpaque;
      if ((pairs[0] & pairs[1] & pairs[2] & pairs[3] & kBothOpaque) == kBothOpaque) continue;  // none covered
      const auto m = __builtin_convertvector(0xFF - (words >> 24), EightChannels);
      EightWords mixed = EightWords{} + kOpaque;
      for (int c = 0; c < 3; ++c) {
        const auto channel = __builtin_convertvector((words >> (8 * c)) & 0xFF, EightChannels);
        const auto mixedChannel = mixChannel(channel, EightChannels{} + with[c], m);
        mixed |= __builtin_convertvector(mixedChannel, EightWords) << (8 * c);
      }
      std::memcpy(row + x, &mixed, sizeof mixed);
    }
    for (; x <= box.right; ++x) {
      const uint32_t p = row[x], m = 0xFF - (p >> 24);
      if (m == 0) continue;
      row[x] = laidOver(p | kOpaque, with, m);
    }
  }
}

// The points the curve is counted in for its density. Drawn through a view, its segments
// may be its rows reduced to the view's pixel columns or every row, as the source chose; the
// points the trace keeps of either are the same, so both are painted alike. A first pass of
// the trace counts them, keeping nothing.
std::size_t tracedPoints(const ScenePlot& plot, double column) {
  if (!plot.viewed) return plot.segments.size();
  std::size_t count = 0;
  traceCurve(
      plot, column * platform::kTwipsPerPixel, [](platform::Rgb) {}, [&](double, double) { ++count; },
      [&](double, double) { ++count; }, [] {});
  return count;
}

}  // namespace

void rasterizeCurve(const ArgbPixels& pixels, const ScenePlot& plot, int scale, double column) {
  if (plot.clip.empty() || plot.segments.empty() || pixels.width <= 0 || pixels.height <= 0) return;
  // The mask covers the part of the surface that shows, as far as the picture reaches.
  const int32_t clipLeft = plot.clip.left * scale, clipTop = plot.clip.top * scale;
  const int32_t maskLeft = std::max(clipLeft, 0), maskTop = std::max(clipTop, 0);
  const int32_t maskWidth = std::min(clipLeft + plot.clip.width * scale, pixels.width) - maskLeft;
  const int32_t maskHeight = std::min(clipTop + plot.clip.height * scale, pixels.height) - maskTop;
  if (maskWidth <= 0 || maskHeight <= 0) return;
  const ArgbPixels mask{
      pixels.data + static_cast<std::ptrdiff_t>(maskTop) * pixels.stride + static_cast<std::ptrdiff_t>(maskLeft) * 4,
      maskWidth, maskHeight, pixels.stride};
  agg::rendering_buffer buffer(mask.data, static_cast<unsigned>(maskWidth), static_cast<unsigned>(maskHeight),
                               mask.stride);
  MaskFormat format(buffer);
  MaskRenderer renderer(format);

  const MaskTransform to{scale / platform::kTwipsPerPixel, double(plot.place.left * scale - maskLeft),
                         double(plot.place.top * scale - maskTop)};
  // A curve with more points than the surface has pixel columns is a dense band: its
  // edges in sixteen shades look the same, and keep a chart within a PNG's palette.
  const bool dense = tracedPoints(plot, column) > static_cast<std::size_t>(plot.place.width * scale);
  agg::line_profile_aa profile;
  if (dense) profile.gamma(SixteenShades{});
  profile.width(scale);
  LineRenderer lines(renderer, profile);
  // Full coverage: the line renderer copies the colour's value where it blends none.
  lines.color(agg::gray8(0, 255));
  agg::rasterizer_outline_aa<LineRenderer> rasterizer(lines);
  rasterizer.round_cap(true);
  rasterizer.line_join(agg::outline_round_join);

  const double reach = scale / 2.0 + 2;  // how far past its points a line's pixels go
  platform::Rgb color{};
  Box covered;
  std::vector<CurvePoint> polyline;
  const auto addPolyline = [&] {
    if (polyline.empty()) return;
    const double x0 = to.x(polyline.front()), y0 = to.y(polyline.front());
    bool short_ = true;
    for (const CurvePoint& p : polyline) {
      covered.add(to.x(p), to.y(p), reach);
      short_ = short_ && std::hypot(to.x(p) - x0, to.y(p) - y0) <= kMergeDistance;
    }
    if (short_) {
      // The line renderer leaves out what it cannot tell from one point; the stroke of so
      // short a polyline is its round caps, a dot as wide as the line.
      const int x = agg::iround(x0 * kSubpixel), y = agg::iround(y0 * kSubpixel);
      lines.semidot([](int) { return true; }, x, y, x + agg::line_subpixel_scale, y);
    } else {
      PolylineSource source(polyline, to);
      rasterizer.add_path(source);
    }
    polyline.clear();
  };
  traceCurve(
      plot, column * platform::kTwipsPerPixel,
      [&](platform::Rgb c) {
        color = c;
        covered = Box{};
      },
      [&](double x, double y) {
        addPolyline();
        polyline.push_back({x, y});
      },
      [&](double x, double y) {
        polyline.push_back({x, y});
      },
      [&] {
        addPolyline();
        layOver(mask, covered, color);
      });
}

}  // namespace tessil::host
