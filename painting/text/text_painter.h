// Lines of text rasterized with FreeType into a bitmap, blended over what it already holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "painting/text/pixel_rect.h"
#include "platform/elements/bitmap.h"
#include "platform/elements/font.h"
#include "platform/elements/label.h"

namespace tessil::host {

/// Draws text in the fonts the elements carry, resolved as the painter resolves them (the
/// matches kept in the user's cache folder) and rasterized by FreeType at 96 dots per inch
/// with anti-aliasing. Fonts and FreeType are started on the first text, so a window that
/// shows no message box needs neither; faces and rendered glyphs are loaded once and kept
/// for the painter's life, so repainting a control costs no file access. Every member
/// below raises error 429 when FreeType or fontconfig cannot be loaded, 7 when they cannot
/// start.
class TextPainter {
 public:
  TextPainter();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  /// The height of a line in the font (ascent plus descent), in pixels.
  int32_t lineHeight(const platform::Font& font);
  /// The advance width of `text` in the font, in pixels.
  int32_t textWidth(std::u16string_view text, const platform::Font& font);

  /// Draws `text` as one line whose top is the top of `box`, placed across the box by
  /// `alignment`, in `color`; the glyphs' coverage is blended over the pixels `target`
  /// holds. No pixel outside `clip` or the target changes. Error 76 when no font is
  /// installed, 75 when the matched font file cannot be read.
  void drawText(platform::Bitmap& target, const PixelRect& box, const PixelRect& clip, std::u16string_view text,
                const platform::Font& font, platform::Rgb color, platform::Alignment alignment);

 private:
  struct Engine;
  Engine& engine();
  std::unique_ptr<Engine> engine_;
};

}  // namespace tessil::host
