// What a face's text needs, as FreeType gave it, kept in the user's cache folder between runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "painting/text/file_stamp.h"
#include "painting/text/glyph_image.h"

namespace tessil::host {

/// A glyph's outline box and advance in design units, y up from the baseline.
struct DesignMetrics {
  int64_t advance = 0;
  int64_t left = 0, right = 0, bottom = 0, top = 0;
  bool inked = false;
};

/// A rasterized glyph: its character size (26.6) and its index in the face.
struct ImageKey {
  int64_t size = 0;
  uint32_t index = 0;
  friend bool operator==(const ImageKey&, const ImageKey&) = default;
};

struct ImageKeyHash {
  std::size_t operator()(const ImageKey& key) const noexcept {
    return std::hash<int64_t>()(key.size) * 1000003 ^ std::hash<uint32_t>()(key.index);
  }
};

/// One face's answers: its line metrics in design units, the glyph of each code point asked
/// for, each glyph's design metrics and the glyph images rasterized.
struct FaceAnswers {
  int64_t unitsPerEm = 0;
  int64_t ascender = 0;
  int64_t descender = 0;
  std::unordered_map<char32_t, uint32_t> glyphIndices;
  std::unordered_map<uint32_t, DesignMetrics> metrics;
  std::unordered_map<ImageKey, GlyphImage, ImageKeyHash> images;
};

/// A face as the answers were made from it: its file, stamped, and its index in the file.
struct FaceSource {
  StampedFile file;
  int32_t index = 0;
  friend bool operator==(const FaceSource&, const FaceSource&) = default;
};

/// The faces' answers of earlier runs, in one file (glyphs.bin beside the font matches).
/// They are used only while the FreeType that made them is the one a run would load (its
/// file and the loader's cache stamped as they were, and the environment that steers both
/// the same), checked without loading it, and only for a face file stamped as it was. A
/// file that cannot be read, or is damaged, or of another format, is passed over.
class GlyphCache {
 public:
  /// `file`: where the answers are kept (none: not kept).
  explicit GlyphCache(std::optional<std::filesystem::path> file);

  /// The kept answers for `source`, when there are any and they still hold.
  std::optional<FaceAnswers> find(const FaceSource& source);

  /// Keeps `faces` (what this run asked and got, from the FreeType of `freetype`) for the
  /// next runs, with the other faces kept so far as far as the file's bound allows; a file
  /// that cannot be written is passed over.
  void store(const std::vector<std::pair<FaceSource, const FaceAnswers*>>& faces,
             const std::vector<StampedFile>& freetype) noexcept;

 private:
  void read();

  std::optional<std::filesystem::path> file_;
  bool read_ = false;
  std::vector<StampedFile> freetype_;  // of the answers read, when they hold
  std::vector<std::pair<FaceSource, FaceAnswers>> faces_;
};

/// The file of the glyph cache beside the font-match cache file `fontMatches`.
std::optional<std::filesystem::path> glyphCacheBeside(const std::optional<std::filesystem::path>& fontMatches);

}  // namespace tessil::host
