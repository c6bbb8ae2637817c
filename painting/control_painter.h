// The whole control painted as a user sees it, in PNG, SVG, PDF and BMP, at scales 1 to 4.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "painting/control_elements.h"
#include "painting/text/chart_fonts.h"
#include "painting/control_pictures.h"
#include "painting/control_scene.h"
#include "platform/export/picture_format.h"
#include "platform/elements/bitmap.h"

namespace tessil::host {

/// Paints controls: the frame with its etched border, the title and tick labels (each text
/// whole, by the label rule of fitLabelText), and the plot surface from its display list,
/// the curve anti-aliased. At scale S every length is S times its size at 15 twips per
/// pixel. Holds the fonts it has opened, so one painter serves any number of paints.
/// Errors as ControlPictures says.
class ControlPainter final : public ControlPictures {
 public:
  /// `fontCache`: where font matches are kept between runs (none: not kept).
  explicit ControlPainter(std::optional<std::filesystem::path> fontCache = fontCacheFile());

  PictureSize pictureSize(const ControlElements& control, int scale) override;
  std::vector<uint8_t> encode(const ControlElements& control, PictureFormat format, int scale) override;
  void paintArgb(const ControlElements& control, int scale, uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride) override;
  /// Over a picture of the control at scale 1 that `paintArgb` painted when the surface held
  /// its first `first` segments, strokes the ones drawn since, clipped to the surface: a
  /// window shows a growing curve without painting it all again for every segment. The
  /// joints between the strokes of two calls may show a shade darker than one stroke gives.
  void paintSegmentsArgb(const ControlElements& control, std::size_t first, uint32_t* pixels, int32_t width,
                         int32_t height, int32_t stride);
  /// The picture at `scale` as an image.
  platform::Bitmap paint(const ControlElements& control, int scale = 1);
  /// Paints at scale 1 with the control's top-left corner at the target's, as far as the
  /// target reaches.
  void paintInto(platform::Bitmap& target, const ControlElements& control);

  ChartFonts& fonts() noexcept { return fonts_; }

 private:
  // Room for a picture of `pixels`, kept between pictures (up to kKeptPictureRoom bytes): a
  // host that paints chart after chart would otherwise have fresh memory mapped and faulted
  // in for each one (a 600 x 400 picture is 240 pages).
  uint32_t* keptRoom(std::size_t pixels);
  // The scene of a picture of `size`; error 380 for a picture without pixels.
  ControlScene sceneOf(const ControlElements& control, PictureSize size);
  // The encoders, one a format.
  std::vector<uint8_t> encodePng(const ControlElements& control, int scale);
  std::vector<uint8_t> encodeSvg(const ControlElements& control, int scale);
  std::vector<uint8_t> encodePdf(const ControlElements& control, int scale);
  std::vector<uint8_t> encodeBmp(const ControlElements& control, int scale);

  static constexpr std::size_t kKeptPictureRoom = 8u << 20;

  ChartFonts fonts_;
  std::unique_ptr<uint32_t[]> room_;
  std::size_t roomPixels_ = 0;
};

}  // namespace tessil::host
