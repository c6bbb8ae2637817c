// A cairo PDF surface written into memory.
#include "painting/pdf/pdf_document.h"

#include <cairo-pdf.h>

#include <memory>
#include <new>

#include "painting/pdf/cairo_fonts.h"
#include "painting/pdf/scene_painting.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

// A PDF point is 1/72 inch; the control's pixels are 1/96.
constexpr double kPointsPerPixel = 72.0 / 96.0;
// The PDF's curve keeps what shapes it in columns an eighth of its stroke's width: what it
// drops lies under the stroke at any zoom, and the page is written in half the time.
constexpr double kPdfColumn = 1.0 / 8;

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const noexcept { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length) {
  try {
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

}  // namespace

std::vector<uint8_t> pdfDocument(const ControlScene& scene, PictureSize size, int scale, const std::string& title) {
  std::vector<uint8_t> bytes;
  CairoFonts fonts;
  {
    Surface surface(cairo_pdf_surface_create_for_stream(appendToVector, &bytes, size.width * kPointsPerPixel,
                                                        size.height * kPointsPerPixel));
    checkCairo(cairo_surface_status(surface.get()));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tessil");
    // cairo refuses a title with a character a PDF string cannot hold (U+0000, U+FFFF):
    // it is shown as the replacement character.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, cairoText(title).c_str());
    {
      Context cr(cairo_create(surface.get()));
      checkCairo(cairo_status(cr.get()));
      cairo_scale(cr.get(), scale * kPointsPerPixel, scale * kPointsPerPixel);
      paintScene(cr.get(), scene, fonts);
      paintCurve(cr.get(), scene.plot, kPdfColumn / scale);
      paintOverlay(cr.get(), scene, fonts);
    }
    cairo_surface_finish(surface.get());
    checkCairo(cairo_surface_status(surface.get()));
  }
  return bytes;
}

}  // namespace tessil::host
