// Faces' design-unit metrics and rasterized glyphs, from the glyph cache or FreeType.
#include "painting/text/chart_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "painting/text/freetype_library.h"
#include "painting/text/harfbuzz_library.h"
#include "painting/text/text_shaper.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

// Rendered glyphs kept at most; past it the cache starts again, so labels shrunk to many
// sizes, or very large ones, cannot hold on to unbounded memory.
constexpr std::size_t kGlyphCacheBytes = 8u << 20;

// The pixel size as a character size in 26.6 at 72 dots per inch (where a point is a
// pixel), as the picture's text has always been rasterized: truncated, not rounded.
FT_F26Dot6 charSize(double size) { return static_cast<FT_F26Dot6>(size * 64.0); }

}  // namespace

// Owns the one FT_Library that each Face opens into. ChartFonts declares library_ before faces_,
// so the faces are released first. That order matters, because FT_Done_FreeType also frees any
// face still open, and a later FT_Done_Face would then free it twice.
struct ChartFonts::Library {
  FT_Library library = nullptr;
  ~Library() {
    if (library) freetype().FT_Done_FreeType(library);
  }
  // FreeType loaded and started the first time a text needs what the glyph cache lacks.
  FT_Library get() {
    // Once started, the same handle is returned. After a failed start it is set back to null, so
    // the destructor has nothing to release and a later call tries again.
    if (!library && freetype().FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      platform::raiseError(platform::ErrorNumber::OutOfMemory);
    }
    return library;
  }
};

// A face's answers, taken from the glyph cache where it holds them and asked of FreeType
// (the face opened then) where it does not.
struct ChartFonts::Face {
  Face(Library& library, FaceSource source) : library(library), source(std::move(source)) {}
  ~Face() {
    if (face) freetype().FT_Done_Face(face);
  }

  Library& library;
  FaceSource source;
  FaceAnswers answers;
  bool changed = false;  // holds answers the glyph cache lacks
  FT_Face face = nullptr;
  // The size the open face was last set to, in 26.6 units; 0 until image() first sets one.
  FT_F26Dot6 currentSize = 0;
  // Sum of the coverage bytes in answers.images. It must change together with that map, or the
  // bound in image() no longer holds.
  std::size_t imageBytes = 0;

  void open() {
    const FreetypeLibrary& ft = freetype();
    // The handle is set back to null on failure, so the destructor does not release it and
    // opened() does not take it for an open face.
    if (ft.FT_New_Face(library.get(), source.file.path.c_str(), source.index, &face) != 0) {
      face = nullptr;
      platform::raiseError(platform::ErrorNumber::PathFileAccessError, "Cannot read the font file " + source.file.path);
    }
    // The matcher asks for scalable faces only; a file that still has no outlines cannot be
    // measured in design units.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
      platform::raiseError(platform::ErrorNumber::PathFileAccessError,
                           "The font file " + source.file.path + " has no outlines");
  }
  // The way to FreeType for answers the cache lacks. Callers look in `answers` first, so coming
  // here means something new will be added, and `changed` makes the ChartFonts destructor store
  // it.
  FT_Face opened() {
    if (!face) open();
    changed = true;
    return face;
  }

  // Index 0, FreeType's answer for a character the face lacks, is kept like any other, so a
  // missing character is asked for once. shape() reads 0 as a sign that this face cannot show the
  // text.
  uint32_t glyphIndex(char32_t point) {
    if (const auto found = answers.glyphIndices.find(point); found != answers.glyphIndices.end()) return found->second;
    const uint32_t index = freetype().FT_Get_Char_Index(opened(), point);
    return answers.glyphIndices.emplace(point, index).first->second;
  }
  // Pixels at `size` per design unit.
  double designScale(double size) const { return size / static_cast<double>(answers.unitsPerEm); }

  // Metrics in design units with y upward, loaded unscaled so they do not depend on currentSize.
  // The bottom is the top bearing less the height: a bearing of 1400 and a height of 1800 give top
  // 1400 and bottom -400.
  const DesignMetrics& design(uint32_t index) {
    if (const auto found = answers.metrics.find(index); found != answers.metrics.end()) return found->second;
    DesignMetrics m;
    // A glyph that cannot be loaded takes no room and has no ink, as it draws nothing.
    if (freetype().FT_Load_Glyph(opened(), index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
      const FT_Glyph_Metrics& g = face->glyph->metrics;
      m.advance = g.horiAdvance;
      m.inked = g.width > 0 && g.height > 0;
      m.left = g.horiBearingX;
      m.right = g.horiBearingX + g.width;
      m.top = g.horiBearingY;
      m.bottom = g.horiBearingY - g.height;
    }
    return answers.metrics.emplace(index, m).first->second;
  }

  const GlyphImage& image(double size, uint32_t index) {
    // The key holds the truncated 26.6 size, so sizes closer than 1/64 pixel can share an image:
    // 13.33 and 13.34 both become 853.
    const ImageKey key{charSize(size), index};
    if (const auto found = answers.images.find(key); found != answers.images.end()) return found->second;
    const FreetypeLibrary& ft = freetype();
    opened();
    GlyphImage rendered;
    // If the size cannot be set, currentSize keeps its old value and the next test fails, so a
    // glyph is not rendered at the wrong size. The empty image is still kept, and the failure is
    // not tried again while it stays there.
    if (currentSize != key.size && ft.FT_Set_Char_Size(face, 0, key.size, 72, 72) == 0) currentSize = key.size;
    if (currentSize == key.size && ft.FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0 &&
        ft.FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
      rendered = renderedGlyph(face->glyph);
    // Everything is dropped before the new image goes in, so an image larger than the whole bound
    // is still kept, alone, and can be returned.
    if (imageBytes + rendered.coverage.size() > kGlyphCacheBytes) {
      answers.images.clear();
      imageBytes = 0;
    }
    // Counted before the move below, which may leave `rendered` without its coverage.
    imageBytes += rendered.coverage.size();
    return answers.images.emplace(key, std::move(rendered)).first->second;
  }
};

// No font library is loaded here: Library starts out empty and the shaper is not made until a line
// needs it.
ChartFonts::ChartFonts(std::optional<std::filesystem::path> cacheFile)
    : glyphCache_(glyphCacheBeside(cacheFile)),
      resolver_(cacheFile),
      library_(std::make_unique<Library>()),
      shapingCache_(shapingCacheBeside(cacheFile)) {}

// The pointers gathered here lead into faces_, which is still whole because members are destroyed
// after this body. Once one face has changed, the answers of all faces used are handed over,
// including those that came from the cache unaltered.
ChartFonts::~ChartFonts() {
  std::vector<std::pair<FaceSource, const FaceAnswers*>> answered;
  bool changed = false;
  for (const auto& [key, face] : faces_) {
    answered.emplace_back(face->source, &face->answers);
    changed = changed || face->changed;
  }
  // Only a run that asked FreeType has anything new to keep, and the FreeType to name.
  if (changed && library_->library) glyphCache_.store(answered, freetypeFiles());
  // Lines are added only once HarfBuzz shaped them, so it is loaded.
  if (shapingCache_.changed()) shapingCache_.store(harfbuzzFiles());
}

FontFile ChartFonts::resolve(const platform::Font& font) { return resolver_.resolve(font); }

std::optional<FontFile> ChartFonts::resolveIfAny(const platform::Font& font) {
  try {
    return resolver_.resolve(font);
  } catch (const platform::RuntimeError& error) {
    // Only the error for no installed font becomes an empty result; others go on to the caller.
    // available_ is still true the first time, which limits the message to once per object.
    if (error.number() != static_cast<int32_t>(platform::ErrorNumber::PathNotFound)) throw;
    if (available_) std::fputs("tessil: no font is installed, so the picture is drawn without its text\n", stderr);
    available_ = false;
    return std::nullopt;
  }
}

bool ChartFonts::usedFreetype() const noexcept { return library_->library != nullptr; }

// One Face per path and index for the life of this object. The file is stamped only when its Face
// is made, so later calls keep the first answers even if the file changes meanwhile. When open()
// throws, nothing is added to faces_.
ChartFonts::Face& ChartFonts::face(const FontFile& file) {
  const auto key = std::make_pair(file.path, file.index);
  if (const auto found = faces_.find(key); found != faces_.end()) return *found->second;
  auto made = std::make_unique<Face>(*library_, FaceSource{stampedNow(file.path), file.index});
  // Without a stamp there is nothing to compare kept answers with, so the cache is passed over and
  // open() decides whether the file can be read.
  if (auto kept = made->source.file.stamp ? glyphCache_.find(made->source) : std::nullopt) {
    made->answers = std::move(*kept);
    // Images from earlier runs count towards the bound too.
    for (const auto& [imageKey, image] : made->answers.images) made->imageBytes += image.coverage.size();
  } else {
    made->open();
    // Read at once because designScale() divides by unitsPerEm; open() has already refused a zero.
    made->answers.unitsPerEm = made->face->units_per_EM;
    made->answers.ascender = made->face->ascender;
    made->answers.descender = made->face->descender;
    made->changed = true;
  }
  return *faces_.emplace(key, std::move(made)).first->second;
}

std::vector<PlacedGlyph> ChartFonts::glyphs(std::string_view text, const FontFile& file, double size) {
  Face& f = face(file);
  const double scale = f.designScale(size);
  std::vector<PlacedGlyph> placed;
  // The pen adds up whole design units and is scaled for each glyph, so rounding does not build up
  // along the line. With 2048 units per em at 16 pixels, advances of 1024 and 512 put the first
  // three glyphs at 0, 8 and 12.
  int64_t pen = 0;
  for (const char32_t point : platform::utf8CodePoints(text)) {
    const uint32_t index = f.glyphIndex(point);
    placed.push_back({index, static_cast<double>(pen) * scale});
    pen += f.design(index).advance;
  }
  return placed;
}

TextExtent ChartFonts::measure(std::string_view text, const FontFile& file, double size) {
  Face& f = face(file);
  const double scale = f.designScale(size);
  // The descender is negative below the baseline, hence the sign change: -500 at 2000 units per em
  // and 16 pixels gives a descent of 4.
  TextExtent extent{0, 0, static_cast<double>(f.answers.ascender) * scale,
                    -static_cast<double>(f.answers.descender) * scale};
  int64_t pen = 0;
  // Starting values that any ink replaces; they are read only when `inked` is set.
  int64_t left = std::numeric_limits<int64_t>::max(), right = std::numeric_limits<int64_t>::min();
  int64_t top = std::numeric_limits<int64_t>::min(), bottom = std::numeric_limits<int64_t>::max();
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
  // The extent covers the origin and the full advance as well as the ink. Ink starting 1 pixel
  // left of the origin gives -1, while ink starting 1 pixel to its right gives 0.
  extent.inkLeft = inked ? std::min(0.0, static_cast<double>(left) * scale) : 0.0;
  extent.inkRight = inked ? std::max(advance, static_cast<double>(right) * scale) : advance;
  if (inked) {
    extent.ascent = std::max(extent.ascent, static_cast<double>(top) * scale);
    extent.descent = std::max(extent.descent, -static_cast<double>(bottom) * scale);
  }
  return extent;
}

double ChartFonts::lineHeight(const FontFile& file, double size) {
  const Face& f = face(file);
  // Subtracting the negative descender adds it: 1900 and -500 make 2400 units, or 19.2 pixels at
  // size 16 with 2000 units per em.
  return static_cast<double>(f.answers.ascender - f.answers.descender) * f.designScale(size);
}

// The reference leads into the face's kept images, which a later call for the same face may clear,
// so use it before asking for another glyph.
const GlyphImage& ChartFonts::glyphImage(const FontFile& file, double size, uint32_t index) {
  return face(file).image(size, index);
}

}  // namespace tessil::host

namespace tessil::host {

// Turns an error from face() into null and remembers it, so a file that failed is not tried again
// by this function.
ChartFonts::Face* ChartFonts::readableFace(const FontFile& file) {
  const auto key = std::make_pair(file.path, file.index);
  if (unreadable_.contains(key)) return nullptr;
  try {
    return &face(file);
  } catch (const platform::RuntimeError&) {
    unreadable_.emplace(key, true);
    return nullptr;
  }
}

ShapedText ChartFonts::shape(std::u32string_view text, const platform::Font& font, bool keep) {
  const FontFile primary = resolve(font);
  // An empty text passes this test and comes back with a line face but no runs.
  if (std::all_of(text.begin(), text.end(), placedByAdvance)) {
    if (Face* f = readableFace(primary)) {
      ShapedRun run;
      run.font = primary;
      run.unitsPerEm = f->answers.unitsPerEm;
      bool shown = true;
      uint32_t byte = 0;
      for (const char32_t point : text) {
        const uint32_t index = f->glyphIndex(point);
        // One missing glyph rules out the simple path; the run built here is then dropped and the
        // whole line goes to the fallback chain.
        shown = shown && index != 0;
        run.glyphs.push_back({index, run.advance, 0, byte});
        run.advance += f->design(index).advance;
        // `byte` is the character's offset in the UTF-8 text: U+00E9 moves it by 2 and U+20AC by
        // 3. There is no four-byte case, so this relies on placedByAdvance refusing code points
        // above U+FFFF.
        byte += point < 0x80 ? 1 : point < 0x800 ? 2 : 3;
      }
      if (shown) {
        ShapedText simple;
        simple.lineFace = primary;
        simple.text = utf8Of(text);
        run.text = simple.text;
        if (!text.empty()) simple.runs.push_back(std::move(run));
        return simple;
      }
    }
  }
  // The element's own face comes first and is not repeated if the fallbacks name it too.
  std::vector<FontFile> chain{primary};
  for (const FontFile& fallback : resolver_.fallbacks(font))
    if (!(fallback == primary)) chain.push_back(fallback);
  // The line as an earlier run shaped it, or shaped now and kept.
  std::string key = platform::toUtf8(font.name) + '\n' + std::to_string(font.weight) + (font.italic ? "i\n" : "\n");
  // The key holds no size, because shaped runs are in design units and a size enters only in
  // measure() and glyphs().
  key += utf8Of(text);
  // With `keep` false the cache is neither searched nor added to.
  if (auto kept = keep ? shapingCache_.find(key, chain) : std::nullopt) return std::move(*kept);
  if (!shaper_) shaper_ = std::make_unique<TextShaper>();
  ShapedText shaped =
      shaper_->shape(text, chain, [this](const FontFile& file) { return readableFace(file) != nullptr; });
  if (keep) shapingCache_.add(key, chain, shaped);
  return shaped;
}

TextExtent ChartFonts::measure(const ShapedText& text, double size) {
  TextExtent extent;
  // If the line face cannot be read, ascent and descent keep their defaults and only ink can
  // extend them.
  if (Face* line = readableFace(text.lineFace)) {
    const double scale = line->designScale(size);
    extent.ascent = static_cast<double>(line->answers.ascender) * scale;
    extent.descent = -static_cast<double>(line->answers.descender) * scale;
  }
  // Kept in pixels, since runs may come from faces with different units per em and their design
  // units cannot be added together.
  double start = 0;
  bool inked = false;
  double left = 0, right = 0, top = 0, bottom = 0;
  for (const ShapedRun& run : text.runs) {
    Face* f = run.glyphs.empty() ? nullptr : readableFace(run.font);
    if (f != nullptr) {
      // In design units first, as one face's extent has always been measured, then scaled.
      const double scale = f->designScale(size);
      int64_t runLeft = std::numeric_limits<int64_t>::max(), runRight = std::numeric_limits<int64_t>::min();
      int64_t runTop = std::numeric_limits<int64_t>::min(), runBottom = std::numeric_limits<int64_t>::max();
      bool runInked = false;
      for (const ShapedGlyph& glyph : run.glyphs) {
        const DesignMetrics& m = f->design(glyph.index);
        if (!m.inked) continue;
        runInked = true;
        runLeft = std::min(runLeft, glyph.x + m.left), runRight = std::max(runRight, glyph.x + m.right);
        runTop = std::max(runTop, glyph.y + m.top), runBottom = std::min(runBottom, glyph.y + m.bottom);
      }
      if (runInked) {
        const double l = start + static_cast<double>(runLeft) * scale,
                     r = start + static_cast<double>(runRight) * scale;
        const double t = static_cast<double>(runTop) * scale, b = static_cast<double>(runBottom) * scale;
        // The first inked run sets the bounds outright; comparing with the initial zeros would
        // pull them to the origin and the baseline.
        left = inked ? std::min(left, l) : l, right = inked ? std::max(right, r) : r;
        top = inked ? std::max(top, t) : t, bottom = inked ? std::min(bottom, b) : b;
        inked = true;
      }
    }
    // Uses the run's own scale rather than the face's, so a run whose face cannot be read still
    // takes its room.
    start += static_cast<double>(run.advance) * run.scale(size);
  }
  const double advance = start;
  extent.inkLeft = inked ? std::min(0.0, left) : 0.0;
  extent.inkRight = inked ? std::max(advance, right) : advance;
  if (inked) {
    extent.ascent = std::max(extent.ascent, top);
    extent.descent = std::max(extent.descent, -bottom);
  }
  return extent;
}

std::vector<PositionedGlyph> ChartFonts::glyphs(const ShapedText& text, double size) {
  std::vector<PositionedGlyph> placed;
  double start = 0;
  for (std::size_t r = 0; r < text.runs.size(); ++r) {
    const ShapedRun& run = text.runs[r];
    const double scale = run.scale(size);
    // Shaped y runs upward and picture y downward, hence the negation: a glyph raised 100 units at
    // a scale of 0.01 gets y = -1.
    for (const ShapedGlyph& glyph : run.glyphs)
      placed.push_back(
          {r, glyph.index, start + static_cast<double>(glyph.x) * scale, -static_cast<double>(glyph.y) * scale});
    start += static_cast<double>(run.advance) * scale;
  }
  return placed;
}

}  // namespace tessil::host
