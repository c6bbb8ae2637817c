// Element fonts measured for the layout and rasterized for the picture, by FreeType or from
// what it answered in earlier runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "painting/text/font_resolver.h"
#include "painting/text/glyph_cache.h"
#include "painting/text/glyph_image.h"
#include "painting/text/label_fitting.h"
#include "painting/text/shaped_text.h"
#include "painting/text/shaping_cache.h"
#include "painting/text/text_extent.h"
#include "platform/elements/font.h"

namespace tessil::host {

/// A glyph of a line of text: its index in the face and its pen position along the line,
/// from the line's origin, in pixels at the text's size.
struct PlacedGlyph {
  uint32_t index = 0;
  double x = 0;
};

/// A glyph of a shaped line placed at a size: its run (whose face it is in), its index in
/// that face and its pen position from the line's origin, in pixels (y down).
struct PositionedGlyph {
  std::size_t run = 0;
  uint32_t index = 0;
  double x = 0;
  double y = 0;
};

class TextShaper;

/// The painter's fonts. Sizes are in pixels. Metrics come from the faces' own design units,
/// unhinted, so a text's extent is exactly proportional to its size and one layout serves
/// every scale and format. Glyphs are rasterized with light hinting (vertical only) and
/// grey anti-aliasing, and kept for the fonts' life within a bound. What FreeType answers
/// (line metrics, glyphs of code points, their design metrics and images) is kept between
/// runs in the glyph cache beside the font matches, so a picture of texts seen before
/// loads no FreeType at all; it is loaded when a text needs more (error 429 when it cannot
/// be, 7 when it cannot start).
class ChartFonts {
 public:
  /// `cacheFile`: where font matches are kept between runs, and beside it the glyph cache
  /// (none: neither is kept).
  explicit ChartFonts(std::optional<std::filesystem::path> cacheFile = fontCacheFile());
  /// Keeps what FreeType answered in this run's texts in the glyph cache.
  ~ChartFonts();
  ChartFonts(const ChartFonts&) = delete;
  ChartFonts& operator=(const ChartFonts&) = delete;

  /// The file that shows `font`. Errors as FontMatcher::match.
  FontFile resolve(const platform::Font& font);
  /// The same, but none where no font is installed at all (error 76 of the match): then the
  /// fonts are not `available`, and standard error says once that pictures go without text.
  std::optional<FontFile> resolveIfAny(const platform::Font& font);
  /// False once a font was asked for and none is installed.
  bool available() const noexcept { return available_; }

  /// `text` (code points, as shownCodePoints gives them) as `font` shows it: on the simple
  /// path, where every character is placed by its advance and the element's own face has it,
  /// one run placed by the glyph cache's advances (no HarfBuzz); otherwise shaped by
  /// TextShaper over the face and its fallbacks. Errors as resolve; 429 when HarfBuzz cannot
  /// be loaded.
  /// A line HarfBuzz shapes is kept in the shaping cache for later runs unless `keep` is
  /// false (a trial the title's breaking makes).
  ShapedText shape(std::u32string_view text, const platform::Font& font, bool keep = true);
  /// The extent of a shaped line at `size` pixels: its ink and advance across, and above and
  /// below the baseline its line face's ascent and descent or its ink, whichever reaches
  /// further.
  TextExtent measure(const ShapedText& text, double size);
  /// The glyphs of a shaped line at `size` pixels, from left to right.
  std::vector<PositionedGlyph> glyphs(const ShapedText& text, double size);

  /// The extent of `text` (UTF-8) at `size` pixels. Error 75 when the file cannot be read.
  TextExtent measure(std::string_view text, const FontFile& file, double size);
  /// The height of a line (ascent plus descent) at `size` pixels.
  double lineHeight(const FontFile& file, double size);
  /// The glyphs of `text` (UTF-8), one for each code point, placed by their advances at
  /// `size` pixels: no kerning, as the PDF's and SVG's text has none.
  std::vector<PlacedGlyph> glyphs(std::string_view text, const FontFile& file, double size);
  /// The coverage of glyph `index` rasterized at `size` pixels; empty for a glyph that has
  /// none (a space) or cannot be rendered.
  const GlyphImage& glyphImage(const FontFile& file, double size, uint32_t index);

  FontResolver& resolver() noexcept { return resolver_; }
  /// True once FreeType itself was asked, for tests of the glyph cache.
  bool usedFreetype() const noexcept;
  /// True once a line was shaped by HarfBuzz in this object, not taken from the shaping cache.
  bool shapedByHarfbuzz() const noexcept { return shaper_ != nullptr; }

 private:
  struct Face;
  Face& face(const FontFile& file);

  // The face of `file`, or none when its file cannot be read as a face.
  Face* readableFace(const FontFile& file);

  struct Library;
  GlyphCache glyphCache_;
  FontResolver resolver_;
  std::unique_ptr<Library> library_;
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
  std::map<std::pair<std::string, int>, bool> unreadable_;
  std::unique_ptr<TextShaper> shaper_;
  ShapingCache shapingCache_;
  bool available_ = true;
};

/// The size in pixels of a font given in points, at 96 dots per inch.
inline double pixelSize(const platform::Font& font) { return static_cast<double>(font.size) * 96.0 / 72.0; }

}  // namespace tessil::host
