// FreeType faces handed to cairo, scaled fonts and glyph runs.
#include "painting/pdf/cairo_fonts.h"

#include <algorithm>
#include <string>

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

// The FreeType library lives as long as the last face cairo still holds, which may be
// after the fonts object is gone: each face keeps a reference to it.
struct CairoFonts::Library {
  FT_Library library = nullptr;
  ~Library() {
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

struct FaceOwner {
  std::shared_ptr<void> library;
  FT_Face face;
};

const cairo_user_data_key_t kFaceOwnerKey{};

void releaseFace(void* data) {
  auto* owner = static_cast<FaceOwner*>(data);
  FT_Done_Face(owner->face);
  delete owner;
}

}  // namespace

std::string cairoText(std::string_view utf8) {
  const auto refused = [](char32_t cp) { return cp == 0 || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; };
  std::u32string points = platform::utf8CodePoints(utf8);
  if (std::none_of(points.begin(), points.end(), refused)) return std::string(utf8);
  std::replace_if(points.begin(), points.end(), refused, U'\uFFFD');
  std::u16string units;
  for (const char32_t cp : points) {
    if (cp >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  return platform::toUtf8(units);
}

void checkCairo(cairo_status_t status) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  if (status == CAIRO_STATUS_NO_MEMORY) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  // Every other status is cairo's own complaint, named as cairo names it: about the file it
  // writes, or about a value the picture handed it.
  const std::string what = std::string("the PDF could not be made: cairo: ") + cairo_status_to_string(status);
  switch (status) {
    case CAIRO_STATUS_WRITE_ERROR:
    case CAIRO_STATUS_READ_ERROR:
    case CAIRO_STATUS_FILE_NOT_FOUND:
    case CAIRO_STATUS_TEMP_FILE_ERROR:
      platform::raiseError(platform::ErrorNumber::PathFileAccessError, "Path/File access error: " + what);
    default:
      platform::raiseError(platform::ErrorNumber::InvalidPropertyValue, "Invalid property value: " + what);
  }
}

CairoFonts::CairoFonts() : library_(std::make_shared<Library>()) {
  if (FT_Init_FreeType(&library_->library) != 0) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  options_ = cairo_font_options_create();
  checkCairo(cairo_font_options_status(options_));
  cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
}

CairoFonts::~CairoFonts() {
  for (auto& [key, font] : scaled_) cairo_scaled_font_destroy(font);
  for (auto& [key, face] : faces_) cairo_font_face_destroy(face);
  cairo_font_options_destroy(options_);
}

cairo_font_face_t* CairoFonts::face(const FontFile& file) {
  const auto key = std::make_pair(file.path, file.index);
  if (const auto found = faces_.find(key); found != faces_.end()) return found->second;
  FT_Face ftFace = nullptr;
  if (FT_New_Face(library_->library, file.path.c_str(), file.index, &ftFace) != 0)
    platform::raiseError(platform::ErrorNumber::PathFileAccessError, "Cannot read the font file " + file.path);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  auto* owner = new FaceOwner{library_, ftFace};
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &kFaceOwnerKey, owner, releaseFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    releaseFace(owner);
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
  faces_.emplace(key, face);
  return face;
}

cairo_scaled_font_t* CairoFonts::scaledFont(const FontFile& file, double size) {
  cairo_font_face_t* fontFace = face(file);
  const auto key = std::make_pair(fontFace, size);
  if (const auto found = scaled_.find(key); found != scaled_.end()) return found->second;
  cairo_matrix_t fontMatrix, identity;
  cairo_matrix_init_scale(&fontMatrix, size, size);
  cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* font = cairo_scaled_font_create(fontFace, &fontMatrix, &identity, options_);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(font);
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
  scaled_.emplace(key, font);
  return font;
}

GlyphRun CairoFonts::glyphs(const ShapedRun& run, double size, double x, double y) {
  GlyphRun cairoRun;
  const double scale = run.scale(size);
  // In reading order: a right-to-left run's glyphs from the last seen to the first. Each glyph
  // keeps its place, so the order changes only how the clusters read (cairo checks the
  // clusters' bytes from the text's start, backward clusters too).
  std::vector<ShapedGlyph> glyphs(run.glyphs);
  if (run.rightToLeft) std::reverse(glyphs.begin(), glyphs.end());
  cairoRun.glyphs.reserve(glyphs.size());
  for (const ShapedGlyph& glyph : glyphs)
    cairoRun.glyphs.push_back(
        {glyph.index, x + static_cast<double>(glyph.x) * scale, y - static_cast<double>(glyph.y) * scale});
  // Glyphs of one cluster follow one another, the clusters from the text's start to its end.
  const auto textSize = static_cast<int64_t>(run.text.size());
  int64_t covered = 0;
  for (std::size_t g = 0; g < glyphs.size();) {
    std::size_t end = g;
    while (end < glyphs.size() && glyphs[end].cluster == glyphs[g].cluster) ++end;
    const int64_t start = glyphs[g].cluster;
    const int64_t bound = end < glyphs.size() ? glyphs[end].cluster : textSize;
    if (bound <= start || start != covered) {
      cairoRun.clusters.clear();
      return cairoRun;
    }
    cairoRun.clusters.push_back({static_cast<int>(bound - start), static_cast<int>(end - g)});
    covered = bound;
    g = end;
  }
  if (covered != textSize) cairoRun.clusters.clear();
  return cairoRun;
}

}  // namespace tessil::host
