// A label: a line of text in a rectangle that never sizes itself to its text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/color.h"
#include "platform/elements/element.h"
#include "platform/elements/font.h"

namespace tessil::platform {

enum class Alignment : int16_t { Left = 0, Right = 1, Centre = 2 };

class Label : public Element {
 public:
  using Element::Element;

  const std::u16string& caption() const noexcept { return caption_; }
  void setCaption(std::u16string caption) { caption_ = std::move(caption); }

  OleColor foreColor() const noexcept { return foreColor_; }
  void setForeColor(OleColor color) { foreColor_ = acceptColor(color); }
  OleColor backColor() const noexcept { return backColor_; }
  void setBackColor(OleColor color) { backColor_ = acceptColor(color); }

  const Font& font() const noexcept { return font_; }
  float fontSize() const noexcept { return font_.size; }
  /// Error 380 for a size the label cannot take; its height stays as it is.
  void setFontSize(float size) { font_.size = acceptFontSize(size); }
  void setFont(Font font) { font_ = std::move(font); }

  Alignment alignment() const noexcept { return alignment_; }
  /// Error 380 for a value other than 0, 1 or 2.
  void setAlignment(int16_t value);

 private:
  std::u16string caption_;
  OleColor foreColor_ = kSystemButtonText;
  OleColor backColor_ = kSystemButtonFace;
  Font font_;
  Alignment alignment_ = Alignment::Left;
};

}  // namespace tessil::platform
