// Passing an embedded control's notices and message box on to its view.
#include "host/hosting/view_site.h"

#include "platform/runtime/message_box.h"

namespace tessil::host {

// Passes a control's notices and message boxes to the view that shows it. Notices go through
// tellView, which drops them while view or surface is null and swallows what the view throws, so
// the control's call returns normally. A message box is answered in any case: by the view's own
// box, by showWithoutView when there is no view, or as OK when showing it throws.
platform::Status ViewSite::queryInterface(const platform::Guid& id, void** object) noexcept {
  if (object == nullptr) return platform::status::kPointer;
  *object = nullptr;
  if (id != platform::Unknown::kId && id != platform::ControlSite::kId) return platform::status::kNoInterface;
  *object = static_cast<platform::ControlSite*>(this);
  return platform::status::kOk;
}

void ViewSite::surfaceCleared() noexcept {
  tellView([&] { view->cleared(*surface); });
}

void ViewSite::lineDrawn(float x1, float y1, float x2, float y2) noexcept {
  tellView([&] { view->lineDrawn(*surface, x1, y1, x2, y2); });
}

void ViewSite::surfaceRefreshed(int32_t left, int32_t top, int32_t width, int32_t height) noexcept {
  tellView([&] { view->refreshed(*surface, {left, top, width, height}); });
}

int32_t ViewSite::showMessage(const char16_t* text, int32_t style, const char16_t* caption) noexcept {
  // A null text or caption counts as empty, since a string view must not be built from a null
  // pointer.
  const std::u16string_view message = text ? text : u"", title = caption ? caption : u"";
  // Unlike the notices, a message needs only the view: it is shown even while surface is null.
  if (view == nullptr) return showWithoutView(message, style, title);
  try {
    return view->messageBox().show(message, style, title);
  } catch (...) {
    // A box that cannot show is answered as its one button would be.
    return platform::kMessageBoxOk;
  }
}

int32_t ViewSite::showWithoutView(std::u16string_view, int32_t, std::u16string_view) noexcept {
  return platform::kMessageBoxOk;
}

int32_t StandardErrorSite::showWithoutView(std::u16string_view text, int32_t style,
                                           std::u16string_view caption) noexcept {
  try {
    return standardError_.show(text, style, caption);
  } catch (...) {
    return platform::kMessageBoxOk;
  }
}

}  // namespace tessil::host
