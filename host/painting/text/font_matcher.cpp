// The fontconfig queries behind FontMatcher.
#include "host/painting/text/font_matcher.h"

#include <fontconfig/fontconfig.h>

#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

// Finds the installed font file nearest to a requested family, weight and slant. The constructor
// loads one fontconfig configuration, which match searches and configurationFiles lists from until
// the matcher is destroyed. Patterns are held by an owning pointer, so they are freed on the error
// paths too.
struct PatternRelease {
  void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// fontconfig's weights: 700 (bold) maps to FC_WEIGHT_BOLD, 400 to FC_WEIGHT_REGULAR.
int fontconfigWeight(int weight) {
  // fontconfig has its own scale, with regular at 80 and bold at 200, so an unconverted 700 would
  // lie beyond its heaviest weight.
  return static_cast<int>(FcWeightFromOpenTypeDouble(static_cast<double>(weight)));
}

}  // namespace

struct FontMatcher::Configuration {
  FcConfig* config = nullptr;
  ~Configuration() {
    if (config) FcConfigDestroy(config);
  }
};

FontMatcher::FontMatcher() : configuration_(std::make_unique<Configuration>()) {
  // A configuration of our own rather than the library-wide one, which lives until exit.
  configuration_->config = FcInitLoadConfigAndFonts();
  if (configuration_->config == nullptr) platform::raiseError(platform::ErrorNumber::OutOfMemory);
}

// Defined here because deleting the configuration needs its complete type.
FontMatcher::~FontMatcher() = default;

FontFile FontMatcher::match(const platform::Font& font) {
  FcConfig* config = configuration_->config;
  const std::string family = platform::toUtf8(font.name);
  Pattern wanted(FcPatternCreate());
  if (!wanted) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(wanted.get(), FC_WEIGHT, fontconfigWeight(font.weight));
  FcPatternAddInteger(wanted.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions to have been made, the configuration's rules first and
  // then the defaults for whatever is still unset.
  FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());

  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config, wanted.get(), &result));
  FcChar8* file = nullptr;
  if (!found || FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
    platform::raiseError(platform::ErrorNumber::PathNotFound, "No installed font shows " + family);
  int index = 0;
  if (FcPatternGetInteger(found.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcChar8* foundFamily = nullptr;
  // The strings read from `found` belong to that pattern, so it has to outlive their use in the
  // result. The family may differ from the one asked for, since fontconfig answers with the
  // nearest font.
  if (FcPatternGetString(found.get(), FC_FAMILY, 0, &foundFamily) != FcResultMatch || foundFamily == nullptr)
    foundFamily = const_cast<FcChar8*>(reinterpret_cast<const FcChar8*>(family.c_str()));
  return {reinterpret_cast<const char*>(file), index, reinterpret_cast<const char*>(foundFamily)};
}

std::vector<std::string> FontMatcher::configurationFiles() const {
  std::vector<std::string> files;
  const auto addAll = [&](FcStrList* list) {
    if (list == nullptr) return;
    while (FcChar8* name = FcStrListNext(list)) files.emplace_back(reinterpret_cast<const char*>(name));
    FcStrListDone(list);
  };
  addAll(FcConfigGetConfigFiles(configuration_->config));
  addAll(FcConfigGetConfigDirs(configuration_->config));
  addAll(FcConfigGetFontDirs(configuration_->config));
  // A file added to a folder of configuration files changes the folder's time stamp.
  const std::size_t configured = files.size();
  // The bound is the count taken before the loop, as push_back makes the list grow:
  // /etc/fonts/fonts.conf adds /etc/fonts, but that entry does not add /etc in turn. A folder
  // holding several entries is listed once for each.
  for (std::size_t i = 0; i < configured; ++i) {
    const auto slash = files[i].rfind('/');
    if (slash != std::string::npos && slash > 0) files.push_back(files[i].substr(0, slash));
  }
  return files;
}

}  // namespace tessil::host
