// FreeType faces, the rendered glyphs kept and the blending of glyph coverage.
#include "painting/text/text_painter.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "painting/text/font_resolver.h"
#include "painting/text/freetype_library.h"
#include "painting/text/glyph_image.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

// Turns a font and a line of UTF-16 text into glyph coverage and mixes a colour into the bitmap
// through it. The engine is built on first use and maps a font to an open face, sets that face's
// size, lays the text out as glyph indices and pen positions, then draws each glyph from a cache.
// A face has one current size shared by its users, so `sizedFace` must run before metrics are read
// or glyphs are loaded. Distances stay in 26.6 fixed point (64 to a pixel) until they are rounded
// to whole pixels by adding 32 and shifting right by 6.
constexpr FT_UInt kDotsPerInch = 96;
// Rendered glyphs kept at most; past it the cache starts again, so very large font sizes
// cannot hold on to unbounded memory.
constexpr std::size_t kGlyphCacheBytes = 16u << 20;

struct Glyph {
  GlyphImage image;
  FT_Pos advance = 0;  // 26.6
};

struct GlyphKey {
  FT_Face face;
  FT_F26Dot6 size;
  FT_UInt index;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const noexcept {
    return std::hash<const void*>()(key.face) ^ (std::hash<FT_F26Dot6>()(key.size) * 31) ^
           (std::hash<FT_UInt>()(key.index) * 1000003);
  }
};

// The code points of a UTF-16 text; an unpaired surrogate reads as U+FFFD.
std::vector<char32_t> codePoints(std::u16string_view text) {
  std::vector<char32_t> points;
  points.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      points.push_back(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      points.push_back(0xFFFD);
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

// Points to 26.6: a size of 9.75 becomes 624.
FT_F26Dot6 charSize(const platform::Font& font) {
  return static_cast<FT_F26Dot6>(std::lround(static_cast<double>(font.size) * 64.0));
}

// Adding 127 before the division rounds to nearest: 200 under 0 at alpha 128 gives (25400 + 127) /
// 255 = 100. Alpha 0 returns `under` and 255 returns `over` exactly.
uint8_t blend(uint8_t under, uint8_t over, uint32_t alpha) {
  return static_cast<uint8_t>((under * (255u - alpha) + over * alpha + 127u) / 255u);
}

// Rounds down for negative values too, where plain division would round towards zero: -5 gives -3.
int32_t floorHalf(int32_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

struct TextPainter::Engine {
  FontResolver fonts;
  FT_Library library = nullptr;
  // Owns the open faces, one per file and index. The other maps only borrow these handles.
  std::map<std::pair<std::string, int>, FT_Face> faces;
  // Several fonts may lead to one face, so nothing is released through this map. Size is left out
  // of the key because a face is resized on demand.
  std::map<std::tuple<std::u16string, int, bool>, FT_Face> facesByFont;
  std::unordered_map<FT_Face, FT_F26Dot6> currentSize;
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
  std::size_t glyphBytes = 0;

  ~Engine() {
    glyphs.clear();
    // Faces belong to the library, so they are closed before it is.
    for (auto& [file, face] : faces) freetype().FT_Done_Face(face);
    if (library) freetype().FT_Done_FreeType(library);
  }

  FT_Face faceFor(const platform::Font& font) {
    const auto key = std::make_tuple(font.name, font.weight, font.italic);
    if (const auto found = facesByFont.find(key); found != facesByFont.end()) return found->second;
    const FontFile file = fonts.resolve(font);
    FT_Face face = nullptr;
    const auto fileKey = std::make_pair(file.path, file.index);
    if (const auto open = faces.find(fileKey); open != faces.end()) {
      face = open->second;
    } else {
      if (freetype().FT_New_Face(library, file.path.c_str(), file.index, &face) != 0)
        platform::raiseError(platform::ErrorNumber::PathFileAccessError, "Cannot read the font file " + file.path);
      faces.emplace(fileKey, face);
    }
    facesByFont.emplace(key, face);
    return face;
  }

  // The face at the font's size, ready for glyph loads and line metrics.
  FT_Face sizedFace(const platform::Font& font) {
    FT_Face face = faceFor(font);
    const FT_F26Dot6 size = charSize(font);
    // Recorded only after FreeType accepts the size, so a refused size is not taken for the
    // current one.
    auto& current = currentSize[face];
    if (current != size) {
      if (freetype().FT_Set_Char_Size(face, 0, size, kDotsPerInch, kDotsPerInch) != 0)
        platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
      current = size;
    }
    return face;
  }

  // The returned reference lasts only until a later call empties the cache, so callers use it
  // before asking for another glyph.
  const Glyph& glyph(FT_Face face, FT_UInt index) {
    const GlyphKey key{face, currentSize[face], index};
    if (const auto found = glyphs.find(key); found != glyphs.end()) return found->second;
    Glyph rendered;
    if (freetype().FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
        freetype().FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      rendered.image = renderedGlyph(face->glyph);
      rendered.advance = face->glyph->advance.x;
    }
    // A glyph the face cannot render takes no room and draws nothing.
    if (glyphBytes + rendered.image.coverage.size() > kGlyphCacheBytes) {
      glyphs.clear();
      glyphBytes = 0;
    }
    glyphBytes += rendered.image.coverage.size();
    // A failed glyph is stored as well, empty, so it is not tried again on each repaint.
    return glyphs.emplace(key, std::move(rendered)).first->second;
  }

  // Pen positions (26.6, from the line's start) of each glyph, and the line's advance.
  struct Run {
    std::vector<FT_UInt> indices;
    std::vector<FT_Pos> pens;
    FT_Pos advance = 0;
  };

  Run layOut(FT_Face face, std::u16string_view text) {
    Run run;
    FT_UInt previous = 0;
    for (const char32_t point : codePoints(text)) {
      const FT_UInt index = freetype().FT_Get_Char_Index(face, point);
      // Index 0 is the missing glyph, which is never kerned with its neighbours.
      if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
        FT_Vector kerning{};
        if (freetype().FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
          run.advance += kerning.x;
      }
      run.indices.push_back(index);
      // The pen is taken after kerning and before the advance: an advance of 640 and a kerning of
      // -64 put the second glyph at 576, 9 pixels in.
      run.pens.push_back(run.advance);
      run.advance += glyph(face, index).advance;
      previous = index;
    }
    return run;
  }
};

TextPainter::TextPainter() = default;

// Defined here because destroying `engine_` needs the complete `Engine`.
TextPainter::~TextPainter() = default;

TextPainter::Engine& TextPainter::engine() {
  if (engine_) return *engine_;
  auto started = std::make_unique<Engine>();
  if (freetype().FT_Init_FreeType(&started->library) != 0) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  // Stored only once FreeType has started, so a failed start leaves `engine_` empty and the next
  // call tries again.
  engine_ = std::move(started);
  return *engine_;
}

int32_t TextPainter::lineHeight(const platform::Font& font) {
  const FT_Face face = engine().sizedFace(font);
  // The descender is negative below the baseline, so subtracting it adds its depth: 960 and -256
  // give 1216, or 19 pixels.
  return static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender + 32) >> 6);
}

int32_t TextPainter::textWidth(std::u16string_view text, const platform::Font& font) {
  const FT_Face face = engine().sizedFace(font);
  return static_cast<int32_t>((engine_->layOut(face, text).advance + 32) >> 6);
}

void TextPainter::drawText(platform::Bitmap& target, const PixelRect& box, const PixelRect& clip,
                           std::u16string_view text, const platform::Font& font, platform::Rgb color,
                           platform::Alignment alignment) {
  const PixelRect visible = clip.intersection({0, 0, target.width(), target.height()});
  // Returns before the engine is touched, so text that cannot be seen loads no font.
  if (visible.empty() || text.empty()) return;
  const FT_Face face = engine().sizedFace(font);
  const Engine::Run run = engine_->layOut(face, text);
  const auto width = static_cast<int32_t>((run.advance + 32) >> 6);
  int32_t start = box.left;
  // Text wider than the box hangs out on both sides: 105 in a box of 100 starts 3 pixels left of
  // it.
  if (alignment == platform::Alignment::Centre) start = box.left + floorHalf(box.width - width);
  if (alignment == platform::Alignment::Right) start = box.right() - width;
  const auto baseline = box.top + static_cast<int32_t>((face->size->metrics.ascender + 32) >> 6);

  for (std::size_t i = 0; i < run.indices.size(); ++i) {
    const GlyphImage& g = engine_->glyph(face, run.indices[i]).image;
    const int32_t originX = start + static_cast<int32_t>((run.pens[i] + 32) >> 6) + g.left;
    const int32_t originY = baseline - g.top;
    // Clipping here keeps both the coverage index and the target pixel in range in the loops
    // below.
    const PixelRect area = PixelRect{originX, originY, g.width, g.rows}.intersection(visible);
    for (int32_t y = area.top; y < area.bottom(); ++y) {
      for (int32_t x = area.left; x < area.right(); ++x) {
        // Rows and columns count from the unclipped origin, so a glyph at x 10 clipped to start at
        // 12 reads from its column 2.
        const uint32_t alpha = g.coverage[static_cast<std::size_t>((y - originY) * g.width + (x - originX))];
        if (alpha == 0) continue;
        const platform::Rgb under = target.pixel(x, y);
        target.setPixel(x, y,
                        {blend(under.red, color.red, alpha), blend(under.green, color.green, alpha),
                         blend(under.blue, color.blue, alpha)});
      }
    }
  }
}

}  // namespace tessil::host
