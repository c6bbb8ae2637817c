// FreeType faces, design-unit metrics and rasterized glyphs.
#include "host/painting/text/chart_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

// Rendered glyphs kept at most; past it the cache starts again, so labels shrunk to many
// sizes, or very large ones, cannot hold on to unbounded memory.
constexpr std::size_t kGlyphCacheBytes = 8u << 20;

// A glyph's outline box and advance in design units, y up from the baseline.
struct DesignMetrics {
  FT_Pos advance = 0;
  FT_Pos left = 0, right = 0, bottom = 0, top = 0;
  bool inked = false;
};

struct ImageKey {
  FT_F26Dot6 size;
  FT_UInt index;
  friend bool operator==(const ImageKey&, const ImageKey&) = default;
};

struct ImageKeyHash {
  std::size_t operator()(const ImageKey& key) const noexcept {
    return std::hash<FT_F26Dot6>()(key.size) * 1000003 ^ std::hash<FT_UInt>()(key.index);
  }
};

// The pixel size as a character size in 26.6 at 72 dots per inch (where a point is a
// pixel), as the picture's text has always been rasterized: truncated, not rounded.
FT_F26Dot6 charSize(double size) { return static_cast<FT_F26Dot6>(size * 64.0); }

}  // namespace

struct ChartFonts::Library {
  FT_Library library = nullptr;
  ~Library() {
    if (library) FT_Done_FreeType(library);
  }
};

struct ChartFonts::Face {
  FT_Face face = nullptr;
  FT_F26Dot6 currentSize = 0;
  std::unordered_map<FT_UInt, DesignMetrics> metrics;
  std::unordered_map<ImageKey, GlyphImage, ImageKeyHash> images;
  std::size_t imageBytes = 0;

  ~Face() {
    if (face) FT_Done_Face(face);
  }

  FT_UInt glyphIndex(char32_t point) const { return FT_Get_Char_Index(face, point); }
  // Pixels at `size` per design unit.
  double designScale(double size) const { return size / face->units_per_EM; }

  const DesignMetrics& design(FT_UInt index) {
    if (const auto found = metrics.find(index); found != metrics.end()) return found->second;
    DesignMetrics m;
    // A glyph that cannot be loaded takes no room and has no ink, as it draws nothing.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
      const FT_Glyph_Metrics& g = face->glyph->metrics;
      m.advance = g.horiAdvance;
      m.inked = g.width > 0 && g.height > 0;
      m.left = g.horiBearingX;
      m.right = g.horiBearingX + g.width;
      m.top = g.horiBearingY;
      m.bottom = g.horiBearingY - g.height;
    }
    return metrics.emplace(index, m).first->second;
  }

  const GlyphImage& image(double size, FT_UInt index) {
    const ImageKey key{charSize(size), index};
    if (const auto found = images.find(key); found != images.end()) return found->second;
    GlyphImage rendered;
    if (currentSize != key.size && FT_Set_Char_Size(face, 0, key.size, 72, 72) == 0) currentSize = key.size;
    if (currentSize == key.size && FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
      rendered = renderedGlyph(face->glyph);
    if (imageBytes + rendered.coverage.size() > kGlyphCacheBytes) {
      images.clear();
      imageBytes = 0;
    }
    imageBytes += rendered.coverage.size();
    return images.emplace(key, std::move(rendered)).first->second;
  }
};

ChartFonts::ChartFonts(std::optional<std::filesystem::path> cacheFile)
    : resolver_(std::move(cacheFile)), library_(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&library_->library) != 0) platform::raiseError(platform::ErrorNumber::OutOfMemory);
}

ChartFonts::~ChartFonts() = default;

FontFile ChartFonts::resolve(const platform::Font& font) { return resolver_.resolve(font); }

ChartFonts::Face& ChartFonts::face(const FontFile& file) {
  const auto key = std::make_pair(file.path, file.index);
  if (const auto found = faces_.find(key); found != faces_.end()) return *found->second;
  auto opened = std::make_unique<Face>();
  if (FT_New_Face(library_->library, file.path.c_str(), file.index, &opened->face) != 0)
    platform::raiseError(platform::ErrorNumber::PathFileAccessError, "Cannot read the font file " + file.path);
  // The matcher asks for scalable faces only; a file that still has no outlines cannot be
  // measured in design units.
  if (!FT_IS_SCALABLE(opened->face) || opened->face->units_per_EM == 0)
    platform::raiseError(platform::ErrorNumber::PathFileAccessError, "The font file " + file.path + " has no outlines");
  return *faces_.emplace(key, std::move(opened)).first->second;
}

std::vector<PlacedGlyph> ChartFonts::glyphs(std::string_view text, const FontFile& file, double size) {
  Face& f = face(file);
  const double scale = f.designScale(size);
  std::vector<PlacedGlyph> placed;
  FT_Pos pen = 0;
  for (const char32_t point : platform::utf8CodePoints(text)) {
    const FT_UInt index = f.glyphIndex(point);
    placed.push_back({index, static_cast<double>(pen) * scale});
    pen += f.design(index).advance;
  }
  return placed;
}

TextExtent ChartFonts::measure(std::string_view text, const FontFile& file, double size) {
  Face& f = face(file);
  const double scale = f.designScale(size);
  TextExtent extent{0, 0, f.face->ascender * scale, -f.face->descender * scale};
  FT_Pos pen = 0;
  FT_Pos left = std::numeric_limits<FT_Pos>::max(), right = std::numeric_limits<FT_Pos>::min();
  FT_Pos top = std::numeric_limits<FT_Pos>::min(), bottom = std::numeric_limits<FT_Pos>::max();
  bool inked = false;
  for (const char32_t point : platform::utf8CodePoints(text)) {
    const DesignMetrics& m = f.design(f.glyphIndex(point));
    if (m.inked) {
      inked = true;
      left = std::min(left, pen + m.left), right = std::max(right, pen + m.right);
      top = std::max(top, m.top), bottom = std::min(bottom, m.bottom);
    }
    pen += m.advance;
  }
  const double advance = static_cast<double>(pen) * scale;
  extent.inkLeft = inked ? std::min(0.0, left * scale) : 0.0;
  extent.inkRight = inked ? std::max(advance, right * scale) : advance;
  if (inked) {
    extent.ascent = std::max(extent.ascent, top * scale);
    extent.descent = std::max(extent.descent, -bottom * scale);
  }
  return extent;
}

double ChartFonts::lineHeight(const FontFile& file, double size) {
  const Face& f = face(file);
  return (f.face->ascender - f.face->descender) * f.designScale(size);
}

const GlyphImage& ChartFonts::glyphImage(const FontFile& file, double size, uint32_t index) {
  return face(file).image(size, index);
}

}  // namespace tessil::host
