// A frame: the bordered container the plot surface, title and tick labels are placed in.
#pragma once

#include <string>

#include "platform/runtime/color.h"
#include "platform/elements/element.h"
#include "platform/elements/font.h"

namespace tessil::platform {

// Adds a caption, two colours and a font to Element's name and geometry; a colour is stored only
// as acceptColor returns it, while a caption is taken unchecked.
class Frame : public Element {
 public:
  using Element::Element;

  const std::u16string& caption() const noexcept { return caption_; }
  void setCaption(std::u16string caption) { caption_ = std::move(caption); }
  OleColor foreColor() const noexcept { return foreColor_; }
  void setForeColor(OleColor color) { foreColor_ = acceptColor(color); }
  OleColor backColor() const noexcept { return backColor_; }
  void setBackColor(OleColor color) { backColor_ = acceptColor(color); }
  const Font& font() const noexcept { return font_; }

 private:
  std::u16string caption_;
  OleColor foreColor_ = kSystemButtonText;
  OleColor backColor_ = kSystemButtonFace;
  // No setter reaches it, so it keeps Font's defaults: weight 700 meets the threshold of 700, and
  // bold() is true.
  Font font_;
};

}  // namespace tessil::platform
