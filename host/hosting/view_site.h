// The host's side of an embedded control: its notices and message box go to a view.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/hosting/control_view.h"
#include "platform/elements/picture_box.h"
#include "platform/runtime/message_box.h"
#include "tessil/component/control_hosting.h"

namespace tessil::host {

/// The site a host gives its control. Once `view` and `surface` are set, the surface's
/// notices and the message box go to the view; a view that fails to take a notice loses it
/// and the control's call goes on. Without a view, a message box goes to `showWithoutView`.
/// The host owns the site and releases its control first, so no reference count is kept.
class ViewSite : public platform::ControlSite {
 public:
  ControlView* view = nullptr;
  const platform::PictureBox* surface = nullptr;

  platform::Status queryInterface(const platform::Guid& id, void** object) noexcept override;
  uint32_t addRef() noexcept override { return 1; }
  uint32_t release() noexcept override { return 1; }

  void surfaceCleared() noexcept override;
  void lineDrawn(float x1, float y1, float x2, float y2) noexcept override;
  void surfaceRefreshed(int32_t left, int32_t top, int32_t width, int32_t height) noexcept override;
  int32_t showMessage(const char16_t* text, int32_t style, const char16_t* caption) noexcept override;

 protected:
  ~ViewSite() = default;
  /// Answers a message box when no view shows the control; by default as its OK button would.
  virtual int32_t showWithoutView(std::u16string_view text, int32_t style, std::u16string_view caption) noexcept;

 private:
  template <typename Notice>
  void tellView(Notice&& notice) noexcept {
    if (view == nullptr || surface == nullptr) return;
    try {
      notice();
    } catch (...) {
    }
  }
};

/// A site for a host with no window of its own until it shows the control in a view: the
/// message box goes to standard error and is answered as its OK button would be.
class StandardErrorSite : public ViewSite {
 protected:
  ~StandardErrorSite() = default;
  int32_t showWithoutView(std::u16string_view text, int32_t style, std::u16string_view caption) noexcept override;

 private:
  platform::StandardErrorMessageBox standardError_;
};

}  // namespace tessil::host
