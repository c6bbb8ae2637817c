// Element fonts as cairo fonts: resolved to files once, opened with FreeType once.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "host/painting/text/font_resolver.h"
#include "host/painting/text/label_fitting.h"
#include "platform/elements/font.h"

namespace tessil::host {

/// A run of glyphs ready for cairo, with the clusters that tie them to their UTF-8 text (so a
/// PDF keeps the text, not only its shapes).
struct GlyphRun {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  cairo_text_cluster_flags_t flags{};
};

/// The painter's fonts. Sizes are in pixels at scale 1; metrics are unhinted, so a text's
/// extent is proportional to its size and the same layout serves every scale and format.
class CairoFonts {
 public:
  explicit CairoFonts(std::optional<std::filesystem::path> cacheFile = fontCacheFile());
  ~CairoFonts();
  CairoFonts(const CairoFonts&) = delete;
  CairoFonts& operator=(const CairoFonts&) = delete;

  /// The file that shows `font`. Errors as FontMatcher::match.
  FontFile resolve(const platform::Font& font);
  /// The face of a file, owned by this object. Error 75 when the file cannot be read.
  cairo_font_face_t* face(const FontFile& file);
  /// The options every text is drawn with: grey anti-aliasing, slight hinting, unhinted metrics.
  const cairo_font_options_t* options() const noexcept { return options_; }

  /// The extent of `text` (UTF-8) in the face at `size` pixels. Error 7 for want of memory.
  TextExtent measure(std::string_view text, const FontFile& file, double size);
  /// The glyphs of `text` at `size` pixels with their origin at (x, y).
  GlyphRun glyphs(std::string_view text, const FontFile& file, double size, double x, double y);
  /// The height of a line (ascent plus descent) at `size` pixels.
  double lineHeight(const FontFile& file, double size);

  FontResolver& resolver() noexcept { return resolver_; }

 private:
  cairo_scaled_font_t* scaledFont(const FontFile& file, double size);

  FontResolver resolver_;
  struct Library;
  std::shared_ptr<Library> library_;
  cairo_font_options_t* options_ = nullptr;
  std::map<std::pair<std::string, int>, cairo_font_face_t*> faces_;
  std::map<std::pair<cairo_font_face_t*, double>, cairo_scaled_font_t*> scaled_;
};

/// The size in pixels of a font given in points, at 96 dots per inch.
inline double pixelSize(const platform::Font& font) { return static_cast<double>(font.size) * 96.0 / 72.0; }

/// Raises error 7 when a cairo object is in an error state; what cairo reports is either a
/// want of memory or a limit of its own (a surface too large), which the caller sees alike.
void checkCairo(cairo_status_t status);

}  // namespace tessil::host
