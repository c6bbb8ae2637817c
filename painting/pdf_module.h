// The PDF module: the scene drawn by cairo on a PDF surface, loaded only when a PDF is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "painting/control_pictures.h"
#include "platform/runtime/run_time_module.h"
#include "painting/control_scene.h"

namespace tessil::host {

/// What the module offers, as it hands itself to the painter that loads it.
struct PdfEntry {
  /// kBuildVersion of the module's build; a painter refuses another.
  int version;
  /// The scene as a one-page PDF of `size` (the picture's pixels at `scale`, 1/96 inch
  /// each), titled `title` (UTF-8). Errors as ControlPictures::encode.
  std::vector<uint8_t> (*document)(const ControlScene& scene, PictureSize size, int scale, const std::string& title);
};

inline constexpr RunTimeModule kPdfModule{"PDF module", "libtessil_pdf.so", "tessil_pdf_entry"};

/// The PDF module's entry, loaded on the first call and kept for the process's life: only a
/// PDF needs cairo. Error 429 when the module cannot be had (loadRunTimeModule).
inline const PdfEntry& pdfModule() {
  static const PdfEntry& entry = loadModuleEntry<PdfEntry>(kPdfModule);
  return entry;
}

}  // namespace tessil::host
