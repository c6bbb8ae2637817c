// The PDF module's one exported function.
#include "painting/pdf/pdf_document.h"
#include "painting/pdf_module.h"

namespace {

constexpr tessil::host::PdfEntry kEntry{tessil::platform::kBuildVersion, tessil::host::pdfDocument};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* tessil_pdf_entry() { return &kEntry; }
