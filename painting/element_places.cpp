// Rounding element geometry from twips to pixels.
#include "painting/element_places.h"

#include <algorithm>
#include <cmath>

#include "platform/elements/picture_box.h"

namespace tessil::host {

namespace {

// Beyond the largest image on every side; a position further out shows nothing either way.
constexpr double kFarOff = 1 << 20;

// The origin is added after the element's own position is rounded, so a child keeps the same
// whole-pixel offset wherever its parent lies, and its size never depends on its position.
PixelRect place(const platform::Element& element, int32_t originLeft, int32_t originTop) {
  return {originLeft + pixelPosition(element.left()), originTop + pixelPosition(element.top()),
          platform::twipsToPixels(element.width()), platform::twipsToPixels(element.height())};
}

// Entry i is the place of label i, in the array's own order; no labels give an empty vector.
std::vector<PixelRect> placeAll(const platform::LabelArray& labels, const PixelRect& frame) {
  std::vector<PixelRect> places;
  for (int16_t i = 0; i < labels.count(); ++i) places.push_back(place(labels.item(i), frame.left, frame.top));
  return places;
}

}  // namespace

int32_t pixelPosition(double twips) {
  // Halves go up on both sides of zero: 2.5 pixels become 3, -2.5 become -2.
  const double pixels = std::floor(twips / platform::kTwipsPerPixel + 0.5);
  // Clamped while still a double, since converting a value outside int32_t's range is undefined.
  return static_cast<int32_t>(std::clamp(pixels, -kFarOff, kFarOff));
}

ElementPlaces placeElements(const ControlElements& control) {
  ElementPlaces places;
  const auto& surface = control.userControl();
  places.control = {0, 0, platform::twipsToPixels(surface.width()), platform::twipsToPixels(surface.height())};
  // Placed before the elements below, which take its left and top as their origin.
  places.frame = place(control.cuadroGrafico(), 0, 0);
  places.grafico = place(control.grafico(), places.frame.left, places.frame.top);
  places.titulo = place(control.titulo(), places.frame.left, places.frame.top);
  places.tituloX = place(control.tituloX(), places.frame.left, places.frame.top);
  places.tituloY = place(control.tituloY(), places.frame.left, places.frame.top);
  places.ejex = placeAll(control.ejex(), places.frame);
  places.ejey = placeAll(control.ejey(), places.frame);
  return places;
}

}  // namespace tessil::host
