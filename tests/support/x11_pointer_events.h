// Pointer events as a user's tool sends them to a window with XSendEvent, for the tests and
// benchmarks of the window host's gestures.
#pragma once

#include <X11/Xlib.h>

namespace tessil::testing {

/// A press, a release (set the button) or a motion at (x, y) in `window` with the modifiers
/// and buttons held in `state`. A motion's fields up to same_screen lie where a button
/// event's do, so one layout serves all three.
inline XEvent pointerEvent(Display* display, Window window, int type, int x, int y, unsigned state = 0) {
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.display = display;
  e.xbutton.window = window;
  e.xbutton.root = DefaultRootWindow(display);
  e.xbutton.same_screen = True;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.state = state;
  return e;
}

}  // namespace tessil::testing
