// Font files as cairo fonts, for the PDF: opened with FreeType once, scaled once per size.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "painting/text/font_resolver.h"
#include "painting/text/shaped_text.h"

namespace tessil::host {

/// A run of glyphs ready for cairo, with the clusters that tie them to their UTF-8 text (so a
/// PDF keeps the text, not only its shapes).
struct GlyphRun {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
};

/// The faces of the files the layout chose (ChartFonts), as cairo draws them, for one PDF
/// page: each opened once and scaled once for each size its texts take. Sizes are in pixels;
/// metrics are unhinted, as the layout's are.
class CairoFonts {
 public:
  /// Error 7 when the font engine cannot start.
  CairoFonts();
  ~CairoFonts();
  CairoFonts(const CairoFonts&) = delete;
  CairoFonts& operator=(const CairoFonts&) = delete;

  /// The face of a file, owned by this object. Error 75 when the file cannot be read.
  cairo_font_face_t* face(const FontFile& file);
  /// The options every text is drawn with: grey anti-aliasing, slight hinting, unhinted metrics.
  const cairo_font_options_t* options() const noexcept { return options_; }

  /// The glyphs of a shaped run at `size` pixels with its start at (x, y), with clusters that
  /// tie them to the run's text; none where they do not map onto it one cluster after another
  /// (the glyphs are then drawn without their text).
  static GlyphRun glyphs(const ShapedRun& run, double size, double x, double y);

 private:
  cairo_scaled_font_t* scaledFont(const FontFile& file, double size);

  struct Library;
  std::shared_ptr<Library> library_;
  cairo_font_options_t* options_ = nullptr;
  std::map<std::pair<std::string, int>, cairo_font_face_t*> faces_;
  std::map<std::pair<cairo_font_face_t*, double>, cairo_scaled_font_t*> scaled_;
};

/// Raises error 7 when a cairo object is in an error state; what cairo reports is either a
/// want of memory or a limit of its own (a surface too large), which the caller sees alike.
void checkCairo(cairo_status_t status);

/// UTF-8 text as cairo takes it: each character cairo refuses in a text or a PDF string
/// (U+0000 and the noncharacters, U+FDD0 to U+FDEF and U+FFFE, U+FFFF of every plane)
/// replaced by U+FFFD, so that a title holding one still draws.
std::string cairoText(std::string_view utf8);

}  // namespace tessil::host
