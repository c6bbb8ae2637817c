// The fontconfig queries behind FontMatcher.
#include "painting/text/font_matcher.h"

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

FontFile FontMatcher::match(const platform::Font& font) {
  const FontconfigLibrary& fc = fontconfig();
  FcConfig* config = configuration_->config;
  const std::string family = platform::toUtf8(font.name);
  Pattern wanted(fc.FcPatternCreate());
  if (!wanted) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  fc.FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  fc.FcPatternAddInteger(wanted.get(), FC_WEIGHT, fontconfigWeight(font.weight));
  fc.FcPatternAddInteger(wanted.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fc.FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  fc.FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
  fc.FcDefaultSubstitute(wanted.get());

  FcResult result = FcResultNoMatch;
  Pattern found(fc.FcFontMatch(config, wanted.get(), &result));
  FcChar8* file = nullptr;
  if (!found || fc.FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
    platform::raiseError(platform::ErrorNumber::PathNotFound, "No installed font shows " + family);
  int index = 0;
  if (fc.FcPatternGetInteger(found.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcChar8* foundFamily = nullptr;
  if (fc.FcPatternGetString(found.get(), FC_FAMILY, 0, &foundFamily) != FcResultMatch || foundFamily == nullptr)
    foundFamily = const_cast<FcChar8*>(reinterpret_cast<const FcChar8*>(family.c_str()));
  return {reinterpret_cast<const char*>(file), index, reinterpret_cast<const char*>(foundFamily)};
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
  addAll(fc.FcConfigGetConfigDirs(configuration_->config));
  addAll(fc.FcConfigGetFontDirs(configuration_->config));
  // A file added to a folder of configuration files changes the folder's time stamp.
  const std::size_t configured = files.size();
  for (std::size_t i = 0; i < configured; ++i) {
    const auto slash = files[i].rfind('/');
    if (slash != std::string::npos && slash > 0) files.push_back(files[i].substr(0, slash));
  }
  return files;
}

}  // namespace tessil::host
