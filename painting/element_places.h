// Where each element of a control lies in the control's pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "painting/control_elements.h"
#include "painting/text/pixel_rect.h"

namespace tessil::host {

/// The pixel rectangles of the elements, all in the control's coordinates: the frame is
/// placed in the control, its children in the frame, each position and length rounded to
/// whole pixels on its own (as nested windows would be), so the plot surface's rectangle
/// has exactly the size of its persistent image.
struct ElementPlaces {
  PixelRect control;
  PixelRect frame;
  PixelRect grafico;
  PixelRect titulo;
  PixelRect tituloX;
  PixelRect tituloY;
  std::vector<PixelRect> ejex;
  std::vector<PixelRect> ejey;
};

/// The places of `control`'s elements as they stand now.
ElementPlaces placeElements(const ControlElements& control);

/// A position in twips as whole pixels, rounded to the nearest; far-off positions are held
/// at a distance well outside any image, so sums of positions cannot overflow.
int32_t pixelPosition(double twips);

}  // namespace tessil::host
