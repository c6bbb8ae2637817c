// The scene of a control painted into pixels (PNG, BMP), written as SVG, or handed to the PDF module.
#include "painting/control_painter.h"

#include <new>
#include <utility>

#include "painting/control_scene.h"
#include "painting/curve_rasterization.h"
#include "painting/element_places.h"
#include "painting/png_writer.h"
#include "painting/pdf_module.h"
#include "painting/scene_raster.h"
#include "painting/scene_svg.h"
#include "platform/export/bmp_format.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

using platform::ErrorNumber;

// The scene and its curve at `scale` in `pixels`.
void paintPixels(const ArgbPixels& pixels, const ControlScene& scene, ChartFonts& fonts, int scale) {
  // Back to front: the curve goes over whatever labels reach under the plot surface, and the
  // legend in the overlay goes over the curve, so another order would change what hides what.
  rasterizeScene(pixels, scene, fonts, scale);
  // The last argument shrinks as the scale grows: 0.25 at scale 4, and 1.0 at scale 1, the same
  // pair of values paintSegmentsArgb passes.
  rasterizeCurve(pixels, scene.plot, scale, 1.0 / scale);
  rasterizeOverlay(pixels, scene, fonts, scale);
}

// Runs a paint, turning a want of memory anywhere in it into the runtime's error 7.
template <typename Paint>
auto guarded(Paint&& paint) {
  // Only a failed allocation is translated; a runtime error raised inside the paint passes through
  // with its own number.
  try {
    return paint();
  } catch (const std::bad_alloc&) {
    platform::raiseError(ErrorNumber::OutOfMemory);
  }
}

}  // namespace

ControlPainter::ControlPainter(std::optional<std::filesystem::path> fontCache) : fonts_(std::move(fontCache)) {}

// The room only ever grows, and its pixels hold whatever the last picture left. The pointer stays
// good until a call asks for more, so one painter cannot encode two pictures at once.
uint32_t* ControlPainter::keptRoom(std::size_t pixels) {
  if (pixels > roomPixels_) {
    // The old room goes before the new one is asked for, so the two are never held together. With
    // the count at zero first, a failed allocation leaves the painter with no room but in a
    // consistent state, and the next call tries again.
    room_.reset();
    roomPixels_ = 0;
    room_ = std::make_unique_for_overwrite<uint32_t[]>(pixels);
    roomPixels_ = pixels;
  }
  return room_.get();
}

PictureSize ControlPainter::pictureSize(const ControlElements& control, int scale) {
  if (scale < kMinPictureScale || scale > kMaxPictureScale) platform::raiseError(ErrorNumber::InvalidPropertyValue);
  // Twips become whole pixels before the scale is applied, so a picture at scale 3 is exactly
  // three times the one at scale 1: 9000 twips are 600 pixels, then 1800. The 64-bit product
  // cannot overflow.
  const int64_t width = int64_t{platform::twipsToPixels(control.userControl().width())} * scale;
  const int64_t height = int64_t{platform::twipsToPixels(control.userControl().height())} * scale;
  // The sides are tested first, so the area is multiplied out only for two sides already within
  // the limit.
  if (width > platform::Bitmap::kMaxSide || height > platform::Bitmap::kMaxSide ||
      width * height > platform::Bitmap::kMaxPixels)
    platform::raiseError(ErrorNumber::OutOfMemory);
  return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

std::vector<uint8_t> ControlPainter::encode(const ControlElements& control, PictureFormat format, int scale) {
  // One encoder a format of the table of formats (platform/export/picture_format.h).
  using Encoder = std::vector<uint8_t> (ControlPainter::*)(const ControlElements&, int);
  // A new format needs a row here; without one, encode ends in the invalid value error below the
  // loop.
  static constexpr std::pair<PictureFormat, Encoder> kEncoders[] = {
      {PictureFormat::Png, &ControlPainter::encodePng},
      {PictureFormat::Svg, &ControlPainter::encodeSvg},
      {PictureFormat::Pdf, &ControlPainter::encodePdf},
      {PictureFormat::Bmp, &ControlPainter::encodeBmp},
  };
  for (const auto& [encoded, encoder] : kEncoders) {
    // Copied out of the binding: clang before 16 refuses a lambda capturing a binding.
    const Encoder chosen = encoder;
    if (encoded == format) return guarded([&] { return (this->*chosen)(control, scale); });
  }
  platform::raiseError(ErrorNumber::InvalidPropertyValue);
}

ControlScene ControlPainter::sceneOf(const ControlElements& control, PictureSize size) {
  // pictureSize lets a side of zero through, so the encoders that lay out their scene here are
  // stopped at this point.
  if (size.width == 0 || size.height == 0) platform::raiseError(ErrorNumber::InvalidPropertyValue);
  return layOutControl(control, fonts_);
}

std::vector<uint8_t> ControlPainter::encodePng(const ControlElements& control, int scale) {
  const PictureSize size = pictureSize(control, scale);
  const ControlScene scene = sceneOf(control, size);
  // Not cleared: every pixel is painted, the control's own background covers the picture.
  // One past the room kept between pictures has room of its own, given back once encoded.
  const std::size_t pixels = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  // Declared outside the choice below so that a large picture's memory lives until the encoder has
  // returned.
  std::unique_ptr<uint32_t[]> ownRoom;
  // The kept room stops at 8 MiB, or 2,097,152 pixels: 600 x 400 fits, while the same control at
  // scale 4, 2400 x 1600, takes its own room.
  uint32_t* const picture = pixels <= kKeptPictureRoom / sizeof(uint32_t)
                                ? keptRoom(pixels)
                                : (ownRoom = std::make_unique_for_overwrite<uint32_t[]>(pixels)).get();
  paintPixels({reinterpret_cast<uint8_t*>(picture), size.width, size.height, size.width * 4}, scene, fonts_, scale);
  // The picture is painted anew for every encoding: its memory is the encoder's to use.
  return encodePngInPlace(picture, size.width, size.height, size.width * 4);
}

std::vector<uint8_t> ControlPainter::encodeSvg(const ControlElements& control, int scale) {
  // Going through pictureSize holds SVG to the same scales and size limits as the pixel formats.
  const std::string text = sceneSvg(sceneOf(control, pictureSize(control, scale)), scale);
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> ControlPainter::encodePdf(const ControlElements& control, int scale) {
  const PictureSize size = pictureSize(control, scale);
  return pdfModule().document(sceneOf(control, size), size, scale, platform::toUtf8(control.titulo().caption()));
}

std::vector<uint8_t> ControlPainter::encodeBmp(const ControlElements& control, int scale) {
  return platform::encodeBmp(paint(control, scale));
}

void ControlPainter::paintArgb(const ControlElements& control, int scale, uint32_t* pixels, int32_t width,
                               int32_t height, int32_t stride) {
  guarded([&] {
    // Called for its checks alone; the buffer's size, not the picture's, bounds the painting.
    pictureSize(control, scale);
    // Tested before the pointer, so an empty buffer may come with a null one.
    if (width <= 0 || height <= 0) return;
    // Rows must hold whole pixels: for a width of 100, a stride of 400 or 404 passes, 396 and 402
    // do not.
    if (pixels == nullptr || stride < width * 4 || stride % 4 != 0)
      platform::raiseError(ErrorNumber::InvalidPropertyValue);
    const ControlScene scene = layOutControl(control, fonts_);
    paintPixels({reinterpret_cast<uint8_t*>(pixels), width, height, stride}, scene, fonts_, scale);
  });
}

void ControlPainter::paintSegmentsArgb(const ControlElements& control, std::size_t first, uint32_t* pixels,
                                       int32_t width, int32_t height, int32_t stride) {
  guarded([&] {
    // The segments drawn since; the stroke of the first starts where the last one ended.
    const platform::DrawnSegments::View since = control.grafico().displayList().segments.from(first);
    if (since.empty() || width <= 0 || height <= 0) return;
    if (pixels == nullptr || stride < width * 4 || stride % 4 != 0)
      platform::raiseError(ErrorNumber::InvalidPropertyValue);
    // Only the places are worked out, with no text shaped, which keeps a call per new segment
    // cheap.
    const ElementPlaces places = placeElements(control);
    // The clip is the one the full layout uses, so added strokes stop at the same edges.
    const ScenePlot plot{places.grafico, places.grafico.intersection(places.frame.intersection(places.control)),
                         control.grafico().displayList().background, since, control.viewed()};
    rasterizeCurve({reinterpret_cast<uint8_t*>(pixels), width, height, stride}, plot, 1, 1.0);
  });
}

platform::Bitmap ControlPainter::paint(const ControlElements& control, int scale) {
  const PictureSize size = pictureSize(control, scale);
  platform::Bitmap image(size.width, size.height, platform::resolveColor(control.userControl().backColor()));
  if (size.width == 0 || size.height == 0) return image;
  // Guarded here because paint can be called directly, outside encode.
  std::vector<uint32_t> pixels = guarded([&] {
    return std::vector<uint32_t>(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  });
  paintArgb(control, scale, pixels.data(), size.width, size.height, size.width * 4);
  for (int32_t y = 0; y < size.height; ++y)
    for (int32_t x = 0; x < size.width; ++x) {
      const uint32_t pixel =
          pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x)];
      // The alpha byte is dropped: 0xFF336699 gives 0x33, 0x66, 0x99.
      image.setPixel(
          x, y, {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)});
    }
  return image;
}

void ControlPainter::paintInto(platform::Bitmap& target, const ControlElements& control) {
  // The picture is finished before the target is touched, so an error while painting leaves the
  // target as it was.
  const platform::Bitmap whole = paint(control);
  target.copyFrom(whole);
}

}  // namespace tessil::host
