// The top-level windows of an X display as a user's tools see them, for tests of the hosts
// that open windows: found by title, their text properties read, closed as a window manager
// closes them.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace tessil::testing {

/// The text property `name` of `window` (8-bit formats only); empty where it has none.
std::string textProperty(Display* display, Window window, const char* name);

/// The viewable top-level window whose _NET_WM_NAME is `title`, waiting up to `patience`
/// for it; 0 where none shows by then.
Window findWindow(Display* display, const std::string& title,
                  std::chrono::milliseconds patience = std::chrono::seconds(10));

/// Sends what a window manager sends when the user closes `window` (WM_DELETE_WINDOW).
void requestClose(Display* display, Window window);

}  // namespace tessil::testing
