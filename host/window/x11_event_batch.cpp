// Coalescing a batch of queued X events: the last motion of a run, the wheel's notches summed.
#include "host/window/x11_event_batch.h"

namespace tessil::host {

namespace {

// The modifiers that choose what a wheel zooms.
constexpr unsigned kWheelModifiers = ShiftMask | ControlMask;
constexpr std::size_t kLargestBatch = 4096;

bool isWheelPress(const XEvent& event) { return event.type == ButtonPress && isWheelButton(event.xbutton.button); }
bool isWheelRelease(const XEvent& event) { return event.type == ButtonRelease && isWheelButton(event.xbutton.button); }

int notchesOf(const XEvent& press) {
  const unsigned button = press.xbutton.button;
  return button == Button4 || button == 6 ? 1 : -1;
}

}  // namespace

bool isWheelButton(unsigned button) noexcept { return button >= Button4 && button <= 7; }

std::vector<BatchedEvent> coalesceEvents(const std::vector<XEvent>& queued) {
  std::vector<BatchedEvent> batch;
  batch.reserve(queued.size());
  // Where the run of wheel presses being summed sits in `batch`, if one is open.
  std::size_t wheelRun = 0;
  bool wheelOpen = false;
  for (std::size_t i = 0; i < queued.size(); ++i) {
    const XEvent& event = queued[i];
    if (isWheelRelease(event)) continue;
    if (event.type == MotionNotify) {
      // A later motion in the same window, before any button or key, says all this one does.
      bool later = false;
      for (std::size_t j = i + 1; j < queued.size() && !later; ++j) {
        const XEvent& next = queued[j];
        if (next.type == MotionNotify && next.xany.window == event.xany.window) later = true;
        if (next.type == KeyPress || next.type == KeyRelease ||
            ((next.type == ButtonPress || next.type == ButtonRelease) && !isWheelButton(next.xbutton.button)))
          break;
      }
      if (!later) batch.push_back({event, 0});
      continue;
    }
    if (isWheelPress(event)) {
      BatchedEvent* open = wheelOpen ? &batch[wheelRun] : nullptr;
      const bool sameRun = open != nullptr && open->event.xany.window == event.xany.window &&
                           (open->event.xbutton.state & kWheelModifiers) == (event.xbutton.state & kWheelModifiers) &&
                           isWheelButton(open->event.xbutton.button) &&
                           (open->event.xbutton.button <= Button5) == (event.xbutton.button <= Button5);
      if (sameRun) {
        const int notches = open->notches + notchesOf(event);
        open->event = event;
        open->notches = notches;
        continue;
      }
      wheelRun = batch.size();
      wheelOpen = true;
      batch.push_back({event, notchesOf(event)});
      continue;
    }
    // Anything else but motion ends the run: a wheel turned after it zooms after it.
    wheelOpen = false;
    batch.push_back({event, 0});
  }
  return batch;
}

std::vector<XEvent> takeQueuedEvents(Display* display) {
  std::vector<XEvent> queued;
  // XPending reads what the connection holds, so the batch is what the server sent so far;
  // a server that sends faster than the batch is read ends it at kLargestBatch.
  for (int count = XPending(display); count > 0 && queued.size() < kLargestBatch; count = XPending(display))
    for (; count > 0; --count) {
      XEvent event;
      XNextEvent(display, &event);
      queued.push_back(event);
    }
  return queued;
}

}  // namespace tessil::host
