// Lines HarfBuzz shaped in earlier runs, kept in the user's cache folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "painting/text/file_stamp.h"
#include "painting/text/shaped_text.h"

namespace tessil::host {

/// The lines earlier runs shaped with HarfBuzz, in one file (shaped-lines.json beside the font
/// matches), so a picture of texts in other scripts seen before loads no HarfBuzz. A line is
/// used only for the same text in the same font over the same chain of faces, while each face
/// of the chain up to the last it was shaped in is stamped as it was (a face before it that
/// gained a glyph would take the character) and the HarfBuzz that shaped it is the one a run would
/// load (its file and the loader's cache stamped as they were, the loader's environment the
/// same), checked with `stat` alone. The file is read only when a line needs shaping, keeps
/// at most kMostLines lines (this run's first), and one that cannot be read, is damaged or
/// cannot be written is passed over.
class ShapingCache {
 public:
  static constexpr std::size_t kMostLines = 256;

  /// `file`: where the lines are kept (none: not kept).
  explicit ShapingCache(std::optional<std::filesystem::path> file);

  /// The kept line for `key` (the font and the text) shaped over `chain`, when it still holds.
  std::optional<ShapedText> find(const std::string& key, const std::vector<FontFile>& chain);
  /// Keeps `shaped`, just shaped for `key` over `chain`.
  void add(const std::string& key, const std::vector<FontFile>& chain, const ShapedText& shaped);
  /// Rewrites the file when lines were added, with the HarfBuzz that shaped them (`harfbuzz`,
  /// as harfbuzzFiles gives it).
  void store(const std::vector<StampedFile>& harfbuzz) noexcept;
  bool changed() const noexcept { return changed_; }

 private:
  struct Line {
    std::string key;
    std::vector<FontFile> chain;
    std::vector<StampedFile> faces;
    ShapedText shaped;
    bool used = false;
  };
  void read();

  std::optional<std::filesystem::path> file_;
  bool read_ = false;
  bool changed_ = false;
  std::vector<Line> lines_;
};

/// The file of the shaping cache beside the font-match cache file `fontMatches`.
std::optional<std::filesystem::path> shapingCacheBeside(const std::optional<std::filesystem::path>& fontMatches);

}  // namespace tessil::host
