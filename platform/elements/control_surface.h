// The control surface: the control as a window in its host, sized by the host.
#pragma once

#include "platform/runtime/color.h"
#include "platform/elements/element.h"
#include "platform/elements/font.h"

namespace tessil::platform {

class ControlSurface : public Element {
 public:
  using Element::Element;

  OleColor foreColor() const noexcept { return foreColor_; }
  OleColor backColor() const noexcept { return backColor_; }
  /// The control's font, which every element shows until its own size is changed.
  const Font& font() const noexcept { return font_; }

 private:
  OleColor foreColor_ = kSystemButtonText;
  OleColor backColor_ = kSystemButtonFace;
  Font font_;
};

}  // namespace tessil::platform
