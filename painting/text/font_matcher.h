// Finding the font file that shows an element's font, through fontconfig.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/elements/font.h"

namespace tessil::host {

/// A face in a font file: the file, the face's index in it and its family's name.
struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
  friend bool operator==(const FontFile&, const FontFile&) = default;
};

/// Picks installed faces for fonts by name, weight and slant: for Arial a metric-compatible
/// face (Liberation Sans where it is installed). Holds its own fontconfig configuration,
/// loaded once and released with the matcher.
class FontMatcher {
 public:
  static constexpr std::size_t kMostFallbacks = 48;

  /// Loads fontconfig itself the first time (error 429 when it cannot be loaded) and then
  /// its configuration (error 7 when it cannot be).
  FontMatcher();
  ~FontMatcher();
  FontMatcher(const FontMatcher&) = delete;
  FontMatcher& operator=(const FontMatcher&) = delete;

  /// The face that shows `font`. Error 76 when no font is installed at all.
  FontFile match(const platform::Font& font);
  /// The faces fontconfig would fall back to for `font`, best first, as it sorts them for
  /// the characters the matched face lacks: outline faces only, none in colour (the picture's
  /// glyphs are coverage), each file once, at most kMostFallbacks. Empty when no font is
  /// installed.
  std::vector<FontFile> fallbacks(const platform::Font& font);

  /// The files and folders whose time stamps tell whether this configuration still holds:
  /// its configuration files and their folders (the home folder aside), the folders of
  /// configuration files and the font folders it scanned.
  std::vector<std::string> configurationFiles() const;

 private:
  struct Configuration;
  std::unique_ptr<Configuration> configuration_;
};

}  // namespace tessil::host
