// The whole control painted as a user sees it, in PNG, SVG and PDF, at scales 1 to 4.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "control/curvetta.h"
#include "host/cairo_fonts.h"
#include "host/picture_format.h"
#include "platform/bitmap.h"

namespace tessil::host {

/// A picture's size in pixels.
struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
};

/// Paints controls: the frame with its etched border, the title and tick labels (each text
/// whole, by the label rule of fitLabelText), and the plot surface from its display list,
/// the curve anti-aliased. At scale S every length is S times its size at 15 twips per
/// pixel. Holds the fonts it has opened, so one painter serves any number of paints.
/// Every failure raises a runtime error: 380 for a scale outside 1 to 4 or a control with
/// no pixels, 7 for a picture too large to be had or a want of memory, 75 or 76 for fonts.
class ControlPainter {
 public:
  /// `fontCache`: where font matches are kept between runs (none: not kept).
  explicit ControlPainter(std::optional<std::filesystem::path> fontCache = fontCacheFile());

  /// The size of the picture of `control` at `scale`.
  PictureSize pictureSize(const control::Curvetta& control, int scale = 1);
  /// The picture as the bytes of a file of `format`.
  std::vector<uint8_t> encode(const control::Curvetta& control, PictureFormat format, int scale = 1);
  /// Paints into a caller's buffer of 32-bit pixels (cairo's ARGB32: 0xAARRGGBB in native
  /// order, which Qt calls Format_ARGB32_Premultiplied), `stride` bytes a row (a multiple of
  /// 4): the picture's top-left part as far as the buffer reaches, opaque.
  void paintArgb(const control::Curvetta& control, int scale, uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride);
  /// The picture at `scale` as an image.
  platform::Bitmap paint(const control::Curvetta& control, int scale = 1);
  /// Paints at scale 1 with the control's top-left corner at the target's, as far as the
  /// target reaches.
  void paintInto(platform::Bitmap& target, const control::Curvetta& control);

  CairoFonts& fonts() noexcept { return fonts_; }

 private:
  CairoFonts fonts_;
};

}  // namespace tessil::host
