// The control's message box as a modal X11 dialog: text, caption as title, an OK button.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "painting/text/text_painter.h"
#include "host/window/x11_display.h"
#include "platform/runtime/message_box.h"

namespace tessil::host {

/// Opens a dialog over its owner window and returns when it is closed: with the OK button, Enter,
/// Escape or Space, or the window manager's close. While it is open, events of other
/// windows go to `otherEvents` (a host repaints its window there and drops its input), so
/// the owner cannot be used until the dialog is answered.
class X11MessageBox : public platform::MessageBoxService {
 public:
  X11MessageBox(const X11Display& display, TextPainter& text, std::function<void(const XEvent&)> otherEvents,
                std::optional<std::chrono::milliseconds> answerAfter = std::nullopt);

  /// The window the dialog belongs to and is centred over; none (0) centres it on the screen.
  void setOwner(Window owner) noexcept { owner_ = owner; }

  /// Shows the text with the exclamation icon when `style` asks for it (48), and an OK
  /// button whatever else the style asks; the answer is always OK. With `answerAfter`
  /// set the dialog also answers itself once that time has passed, for unattended runs.
  int32_t show(std::u16string_view text, int32_t style, std::u16string_view caption) override;

 private:
  const X11Display& display_;
  TextPainter& text_;
  Window owner_ = 0;
  std::function<void(const XEvent&)> otherEvents_;
  std::optional<std::chrono::milliseconds> answerAfter_;
};

}  // namespace tessil::host
