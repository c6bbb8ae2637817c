// The services a host hands to a control: message box, surface notices, decimal separator.
#pragma once

#include <optional>

#include "platform/runtime/message_box.h"
#include "platform/elements/surface_observer.h"

namespace tessil::control {

/// Passed in by the host when it creates the control; nothing is looked up globally.
struct HostServices {
  /// Shows the renderer's warning; none installed means standard error.
  platform::MessageBoxService* messageBox = nullptr;
  /// Told of every clear, segment and repaint of the plot surface.
  platform::SurfaceObserver* surfaceObserver = nullptr;
  /// The decimal separator of the tick labels; unset means the environment's locale.
  std::optional<char16_t> decimalSeparator;
};

}  // namespace tessil::control
