// The fontconfig query behind matchFont.
#include "host/font_matcher.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/runtime_error.h"
#include "platform/utf16.h"

namespace tessil::host {

namespace {

// Lets Pattern release its fontconfig object on every way out of matchFont, including a raised
// error.
struct PatternRelease {
  void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// fontconfig's weights: 700 (bold) maps to FC_WEIGHT_BOLD, 400 to FC_WEIGHT_REGULAR.
int fontconfigWeight(int weight) {
  // The result is cut to a whole number because matchFont adds it to the pattern as an integer.
  return static_cast<int>(FcWeightFromOpenTypeDouble(static_cast<double>(weight)));
}

}  // namespace

FontFile matchFont(const platform::Font& font) {
  const std::string family = platform::toUtf8(font.name);
  Pattern wanted(FcPatternCreate());
  if (!wanted) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(wanted.get(), FC_WEIGHT, fontconfigWeight(font.weight));
  FcPatternAddInteger(wanted.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  // Both substitutions must precede the match: the first applies the configuration's rules, such
  // as aliases for fonts not installed, and the second fills in properties still unset.
  FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());

  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(nullptr, wanted.get(), &result));
  FcChar8* file = nullptr;
  if (!found || FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
    platform::raiseError(platform::ErrorNumber::PathNotFound, "No installed font shows " + family);
  int index = 0;
  // A match without an index counts as the file's first face.
  if (FcPatternGetInteger(found.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  // `file` points into memory owned by `found`, so the path is copied into the result before that
  // pattern is released.
  return {reinterpret_cast<const char*>(file), index};
}

}  // namespace tessil::host
