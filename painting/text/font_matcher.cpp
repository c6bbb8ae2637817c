// The fontconfig queries behind FontMatcher.
#include "painting/text/font_matcher.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "painting/text/fontconfig_library.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

struct PatternRelease {
  void operator()(FcPattern* pattern) const noexcept { fontconfig().FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// fontconfig's weights: 700 (bold) maps to FC_WEIGHT_BOLD, 400 to FC_WEIGHT_REGULAR.
int fontconfigWeight(int weight) {
  return static_cast<int>(fontconfig().FcWeightFromOpenTypeDouble(static_cast<double>(weight)));
}

}  // namespace

struct FontMatcher::Configuration {
  FcConfig* config = nullptr;
  ~Configuration() {
    if (config) fontconfig().FcConfigDestroy(config);
  }
};

FontMatcher::FontMatcher() : configuration_(std::make_unique<Configuration>()) {
  // A configuration of our own rather than the library-wide one, which lives until exit.
  configuration_->config = fontconfig().FcInitLoadConfigAndFonts();
  if (configuration_->config == nullptr) platform::raiseError(platform::ErrorNumber::OutOfMemory);
}

FontMatcher::~FontMatcher() = default;

namespace {

// The pattern fontconfig matches for `font`, with the configuration's substitutions made.
Pattern wantedPattern(FcConfig* config, const platform::Font& font, const std::string& family) {
  const FontconfigLibrary& fc = fontconfig();
  Pattern wanted(fc.FcPatternCreate());
  if (!wanted) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  fc.FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  fc.FcPatternAddInteger(wanted.get(), FC_WEIGHT, fontconfigWeight(font.weight));
  fc.FcPatternAddInteger(wanted.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fc.FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  fc.FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
  fc.FcDefaultSubstitute(wanted.get());
  return wanted;
}

// The face a matched or sorted pattern names; none without a file.
std::optional<FontFile> faceOf(const FcPattern* pattern, const std::string& family) {
  const FontconfigLibrary& fc = fontconfig();
  FcChar8* file = nullptr;
  if (fc.FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return std::nullopt;
  int index = 0;
  if (fc.FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcChar8* foundFamily = nullptr;
  if (fc.FcPatternGetString(pattern, FC_FAMILY, 0, &foundFamily) != FcResultMatch || foundFamily == nullptr)
    return FontFile{reinterpret_cast<const char*>(file), index, family};
  return FontFile{reinterpret_cast<const char*>(file), index, reinterpret_cast<const char*>(foundFamily)};
}

bool boolOf(const FcPattern* pattern, const char* name, bool otherwise) {
  FcBool value = FcFalse;
  if (fontconfig().FcPatternGetBool(pattern, name, 0, &value) != FcResultMatch) return otherwise;
  return value != FcFalse;
}

}  // namespace

FontFile FontMatcher::match(const platform::Font& font) {
  const FontconfigLibrary& fc = fontconfig();
  FcConfig* config = configuration_->config;
  const std::string family = platform::toUtf8(font.name);
  Pattern wanted = wantedPattern(config, font, family);
  FcResult result = FcResultNoMatch;
  Pattern found(fc.FcFontMatch(config, wanted.get(), &result));
  const auto face = found ? faceOf(found.get(), family) : std::nullopt;
  if (!face) platform::raiseError(platform::ErrorNumber::PathNotFound, "No installed font shows " + family);
  return *face;
}

std::vector<FontFile> FontMatcher::fallbacks(const platform::Font& font) {
  const FontconfigLibrary& fc = fontconfig();
  FcConfig* config = configuration_->config;
  const std::string family = platform::toUtf8(font.name);
  Pattern wanted = wantedPattern(config, font, family);
  FcResult result = FcResultNoMatch;
  // Trimmed: a face is listed only when it covers characters the faces before it lack.
  FcFontSet* sorted = fc.FcFontSort(config, wanted.get(), FcTrue, nullptr, &result);
  std::vector<FontFile> faces;
  if (sorted == nullptr) return faces;
  for (int i = 0; i < sorted->nfont && faces.size() < kMostFallbacks; ++i) {
    const FcPattern* pattern = sorted->fonts[i];
    if (!boolOf(pattern, FC_OUTLINE, false) || boolOf(pattern, FC_COLOR, false)) continue;
    auto face = faceOf(pattern, family);
    if (!face) continue;
    if (std::find(faces.begin(), faces.end(), *face) == faces.end()) faces.push_back(std::move(*face));
  }
  fc.FcFontSetDestroy(sorted);
  return faces;
}

std::vector<std::string> FontMatcher::configurationFiles() const {
  const FontconfigLibrary& fc = fontconfig();
  std::vector<std::string> files;
  const auto addAll = [&files, &fc](FcStrList* list) {
    if (list == nullptr) return;
    while (FcChar8* name = fc.FcStrListNext(list)) files.emplace_back(reinterpret_cast<const char*>(name));
    fc.FcStrListDone(list);
  };
  addAll(fc.FcConfigGetConfigFiles(configuration_->config));
  // A file added to a folder of configuration files changes the folder's time stamp. Only
  // the configuration files' own folders count: the folder that holds a font folder (the
  // home folder for ~/.fonts) changes whenever anything is written there, a run's own
  // pictures included, and says nothing about the fonts.
  const char* home = std::getenv("HOME");
  const std::size_t configured = files.size();
  for (std::size_t i = 0; i < configured; ++i) {
    const auto slash = files[i].rfind('/');
    if (slash == std::string::npos || slash == 0) continue;
    std::string folder = files[i].substr(0, slash);
    // ~/.fonts.conf lies in the home folder itself; the file's own stamp tells its changes.
    if (home == nullptr || folder != home) files.push_back(std::move(folder));
  }
  addAll(fc.FcConfigGetConfigDirs(configuration_->config));
  addAll(fc.FcConfigGetFontDirs(configuration_->config));
  return files;
}

}  // namespace tessil::host
