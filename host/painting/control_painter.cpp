// Painting the element tree of a control, back to front.
#include "host/painting/control_painter.h"

#include <algorithm>

#include "host/painting/element_places.h"

namespace tessil::host {

namespace {

using platform::Bitmap;
using platform::Rgb;

// The two system colours of etched edges.
constexpr platform::OleColor kButtonShadow = static_cast<platform::OleColor>(0x80000010u);
constexpr platform::OleColor kButtonHighlight = static_cast<platform::OleColor>(0x80000014u);

void fillRect(Bitmap& target, const PixelRect& rect, Rgb color) {
  const PixelRect area = rect.intersection({0, 0, target.width(), target.height()});
  for (int32_t y = area.top; y < area.bottom(); ++y)
    for (int32_t x = area.left; x < area.right(); ++x) target.setPixel(x, y, color);
}

void outline(Bitmap& target, const PixelRect& rect, const PixelRect& clip, Rgb color) {
  if (rect.empty()) return;
  fillRect(target, PixelRect{rect.left, rect.top, rect.width, 1}.intersection(clip), color);
  fillRect(target, PixelRect{rect.left, rect.bottom() - 1, rect.width, 1}.intersection(clip), color);
  fillRect(target, PixelRect{rect.left, rect.top, 1, rect.height}.intersection(clip), color);
  fillRect(target, PixelRect{rect.right() - 1, rect.top, 1, rect.height}.intersection(clip), color);
}

// The etched border: a shadow line with a highlight line one pixel below and to the right
// of it, the look of a classic group frame. Its top runs through the middle of the
// caption's line, even when the caption is empty.
void etchedBorder(Bitmap& target, const PixelRect& frame, const PixelRect& clip, int32_t captionHeight) {
  const int32_t top = frame.top + captionHeight / 2;
  const PixelRect border{frame.left, top, frame.width, frame.bottom() - top};
  if (border.width < 2 || border.height < 2) return;
  outline(target, {border.left + 1, border.top + 1, border.width - 1, border.height - 1}, clip,
          platform::resolveColor(kButtonHighlight));
  outline(target, {border.left, border.top, border.width - 1, border.height - 1}, clip,
          platform::resolveColor(kButtonShadow));
}

void copyImage(Bitmap& target, const Bitmap& image, const PixelRect& place, const PixelRect& clip) {
  const PixelRect area =
      PixelRect{place.left, place.top, image.width(), image.height()}.intersection(place).intersection(clip).intersection(
          {0, 0, target.width(), target.height()});
  for (int32_t y = area.top; y < area.bottom(); ++y)
    for (int32_t x = area.left; x < area.right(); ++x)
      target.setPixel(x, y, image.pixel(x - place.left, y - place.top));
}

}  // namespace

Bitmap ControlPainter::paint(const control::Curvetta& control) {
  const ElementPlaces places = placeElements(control);
  Bitmap image(places.control.width, places.control.height, platform::resolveColor(control.userControl().backColor()));
  paintInto(image, control);
  return image;
}

void ControlPainter::paintInto(Bitmap& target, const control::Curvetta& control) {
  const ElementPlaces places = placeElements(control);
  const PixelRect surface = places.control.intersection({0, 0, target.width(), target.height()});
  fillRect(target, surface, platform::resolveColor(control.userControl().backColor()));

  const auto& frame = control.cuadroGrafico();
  const PixelRect frameArea = places.frame.intersection(surface);
  fillRect(target, frameArea, platform::resolveColor(frame.backColor()));
  // The frame's caption is empty for the whole life of the control; only its line height
  // shows, in where the border's top runs.
  if (!frameArea.empty()) etchedBorder(target, places.frame, frameArea, text_.lineHeight(frame.font()));

  const auto paintLabel = [&](const platform::Label& label, const PixelRect& place) {
    const PixelRect clip = place.intersection(frameArea);
    if (clip.empty()) return;
    fillRect(target, clip, platform::resolveColor(label.backColor()));
    text_.drawText(target, place, clip, label.caption(), label.font(), platform::resolveColor(label.foreColor()),
                   label.alignment());
  };
  paintLabel(control.titulo(), places.titulo);
  for (int16_t i = 0; i < control.ejey().count(); ++i) paintLabel(control.ejey().item(i), places.ejey[static_cast<std::size_t>(i)]);
  for (int16_t i = 0; i < control.ejex().count(); ++i) paintLabel(control.ejex().item(i), places.ejex[static_cast<std::size_t>(i)]);

  copyImage(target, control.grafico().image(), places.grafico, frameArea);
}

}  // namespace tessil::host
