// The painting module: fonts, PNG and SVG, loaded only when a picture is asked for.
#pragma once

#include <memory>

#include "painting/control_pictures.h"
#include "painting/painting_entry.h"

namespace tessil::host {

/// A painter of whole-control pictures from the painting module, loaded on the first call
/// and kept for the process's life: painting pulls in fontconfig, FreeType and
/// libpng, which a host that only saves bitmaps never loads. Error 429 when the module
/// cannot be had (loadRunTimeModule).
std::unique_ptr<ControlPictures> createPainter();

}  // namespace tessil::host
