// The events the X server has queued for a window, taken all at once and coalesced, so that
// a flood of pointer motion or wheel notches costs one redraw, never a queue of them.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace tessil::host {

/// One event to handle; a wheel press stands for every notch of its run.
struct BatchedEvent {
  XEvent event;
  /// For a press of a wheel button (4 to 7): the notches of the run it ends, positive
  /// towards buttons 4 and 6 (away from the user, and left). 0 for every other event.
  int notches = 0;
};

/// True for the buttons a wheel sends: 4 and 5 vertical, 6 and 7 horizontal.
bool isWheelButton(unsigned button) noexcept;

/// `queued` in order, with every motion followed by a later motion (with no button or key
/// between them) left out, and every run of wheel presses with the same modifiers (their
/// releases, and motion, in between) made one press at the place of the last, its notches
/// summed. Wheel releases are left out.
std::vector<BatchedEvent> coalesceEvents(const std::vector<XEvent>& queued);

/// Every event queued on `display` now, without waiting for more.
std::vector<XEvent> takeQueuedEvents(Display* display);

}  // namespace tessil::host
