// The scene as a PDF page, drawn by cairo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "painting/control_pictures.h"
#include "painting/control_scene.h"

namespace tessil::host {

/// The scene as a one-page PDF of `size` (the picture's pixels at `scale`, 1/96 inch each),
/// titled `title` (UTF-8): the fills, the texts as text (selectable, in the faces the layout
/// chose) and the curve as one path per colour in the surface's own units. Error 7 for want
/// of memory or a page cairo cannot make, 75 when a font file cannot be read.
std::vector<uint8_t> pdfDocument(const ControlScene& scene, PictureSize size, int scale, const std::string& title);

}  // namespace tessil::host
