// What a host asks of the window it shows a control in.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace tessil::host {

/// The settings of a window that shows one control.
struct WindowOptions {
  /// The X display to connect to; empty means $DISPLAY.
  std::string display;
  /// The window's title.
  std::string title = "Curvetta";
  /// When set, `finish` returns after this time and message boxes answer themselves
  /// after it: runs that nobody watches (tests, benchmarks) end on their own.
  std::optional<std::chrono::milliseconds> closeAfter;
  /// Where errors the control raises in window events (a resize) are reported, as
  /// "error N: DESCRIPTION"; none means standard error.
  std::ostream* errors = nullptr;
};

}  // namespace tessil::host
