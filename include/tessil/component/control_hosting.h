// Embedding a control: the host's site services and the control's sizing and showing.
#pragma once

#include <cstdint>

#include "tessil/component/unknown.h"

namespace tessil::platform {

/// What a host offers the control it embeds: the modal message box and notices of what the
/// control draws, so the host can repaint its window.
class ControlSite : public Unknown {
 public:
  static constexpr Guid kId = guid("{377BCA09-1ECD-4435-A595-47F03AE32C73}");

  /// Shows a modal message box; returns the button the user pressed.
  virtual int32_t showMessage(const char16_t* text, int32_t style, const char16_t* caption) noexcept = 0;
  /// The plot surface was cleared.
  virtual void surfaceCleared() noexcept = 0;
  /// A segment was drawn on the plot surface, in its drawing units.
  virtual void lineDrawn(float x1, float y1, float x2, float y2) noexcept = 0;
  /// The plot surface repainted; the pixel rectangle that changed since the last repaint
  /// (width or height 0 when nothing did).
  virtual void surfaceRefreshed(int32_t left, int32_t top, int32_t width, int32_t height) noexcept = 0;

 protected:
  ~ControlSite() = default;
};

/// The host's side of an embedded control. A failing call returns an error status; the
/// control's error source then describes it.
class ControlHosting : public Unknown {
 public:
  static constexpr Guid kId = guid("{D0F89466-02AB-4E20-BA16-2B688CD3F556}");

  /// Installs the host's site (null removes it); the control keeps a reference.
  virtual Status setSite(ControlSite* site) noexcept = 0;
  /// Gives the control its outer size in twips and raises its resize event.
  virtual Status resize(float width, float height) noexcept = 0;
  /// Raises the show event.
  virtual Status show() noexcept = 0;
  /// The host locale's decimal separator, which the control writes numbers with.
  virtual Status setDecimalSeparator(char16_t separator) noexcept = 0;

 protected:
  ~ControlHosting() = default;
};

}  // namespace tessil::platform
