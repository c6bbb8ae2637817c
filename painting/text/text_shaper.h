// Text shaped by HarfBuzz, each character in the first face of a list that shows it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "painting/text/shaped_text.h"

namespace tessil::host {

/// The code points `text` (UTF-8) shows: each byte that is not part of valid UTF-8 as
/// U+FFFD, and without the characters that draw nothing or would steer the line's order from
/// inside a label (C0 and C1 controls, NUL included, and the direction marks, embeddings,
/// overrides and isolates).
std::u32string shownCodePoints(std::string_view text);

/// True for a code point whose glyph is placed by its advance alone, with no shaping: the
/// Latin, Greek and Cyrillic letters, digits and signs (U+0020 to U+04FF, combining marks
/// aside), the general punctuation and the currency signs.
bool placedByAdvance(char32_t point) noexcept;

/// The UTF-8 of `points`.
std::string utf8Of(std::u32string_view points);

/// Shapes lines with HarfBuzz (loaded on the first face it opens). Each character takes the
/// first face of the chain that has a glyph for it and that `usable` accepts (a face whose
/// file cannot be read is passed over); a mark, a joiner or a space or sign stays in the face
/// of the character before it where that face has it, so a cluster is never split between
/// faces. A character no face shows takes the chain's first face's missing glyph. Runs of
/// one face, script and direction are shaped apart; a right-to-left script's runs (with the
/// numbers and the spaces between them) are laid right to left within a left-to-right line.
/// Latin, Greek and Cyrillic are shaped without kerning or ligatures, as their glyphs are
/// placed on the simple path, so a text gives the same glyphs whichever way it goes.
class TextShaper {
 public:
  using Usable = std::function<bool(const FontFile&)>;

  TextShaper();
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  /// `text` shaped in the faces of `chain` (not empty). Error 429 when HarfBuzz cannot be
  /// loaded, 7 when it runs out of memory.
  ShapedText shape(std::u32string_view text, const std::vector<FontFile>& chain, const Usable& usable);

 private:
  struct Face;
  Face& face(const FontFile& file);
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

}  // namespace tessil::host
