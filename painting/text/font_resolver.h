// Fonts resolved to font files, with fontconfig's answers kept in the user's cache folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "painting/text/font_matcher.h"
#include "platform/elements/font.h"

namespace tessil::host {

/// The file that keeps the matches: font-matches.json in tessil/ of $XDG_CACHE_HOME (when
/// absolute) or of ~/.cache; none when neither is set.
std::optional<std::filesystem::path> fontCacheFile();

/// Resolves fonts as FontMatcher does, but loads fontconfig's configuration (some hundred
/// files, milliseconds) only when the cache cannot answer: the cache holds each match
/// with the time stamps of the configuration it came from and is used only while every
/// one of them is unchanged, in the same environment. A cache that cannot be read or
/// written is passed over; it never makes a resolution fail.
class FontResolver {
 public:
  explicit FontResolver(std::optional<std::filesystem::path> cacheFile = fontCacheFile());
  ~FontResolver();
  FontResolver(const FontResolver&) = delete;
  FontResolver& operator=(const FontResolver&) = delete;

  /// The face that shows `font`; errors as FontMatcher::match.
  FontFile resolve(const platform::Font& font);
  /// The faces that show what `font`'s own face lacks, as FontMatcher::fallbacks, kept in the
  /// cache beside the match. Errors as resolve.
  const std::vector<FontFile>& fallbacks(const platform::Font& font);

  /// True once fontconfig itself was asked, for tests of the cache.
  bool askedFontconfig() const noexcept { return matcher_ != nullptr; }

 private:
  struct Entry {
    std::u16string name;
    int weight = 0;
    bool italic = false;
    FontFile file;
    bool fallbacksKnown = false;
    std::vector<FontFile> fallbacks;
  };
  Entry* find(const platform::Font& font);
  void startMatcher();
  void load();
  void store();

  std::optional<std::filesystem::path> cacheFile_;
  bool loaded_ = false;
  std::vector<Entry> entries_;
  std::unique_ptr<FontMatcher> matcher_;
};

}  // namespace tessil::host
