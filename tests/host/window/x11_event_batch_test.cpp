// Coalescing a batch of queued events: runs of motion to their last, wheel notches summed
// per run of the same modifiers, everything else kept in order.
#include <gtest/gtest.h>

#include <vector>

// After GoogleTest: Xlib's macros (None, Bool, Status) would clash with it.
#include "host/window/x11_event_batch.h"

namespace tessil::host {
namespace {

constexpr Window kWindow = 7;

XEvent motion(int x, int y) {
  XEvent e{};
  e.xmotion.type = MotionNotify;
  e.xmotion.window = kWindow;
  e.xmotion.x = x;
  e.xmotion.y = y;
  return e;
}

XEvent button(int type, unsigned which, int x = 0, unsigned state = 0) {
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.window = kWindow;
  e.xbutton.button = which;
  e.xbutton.x = x;
  e.xbutton.state = state;
  return e;
}

// A wheel notch as the server sends it: a press and its release.
void notch(std::vector<XEvent>& queue, unsigned which, int x = 0, unsigned state = 0) {
  queue.push_back(button(ButtonPress, which, x, state));
  queue.push_back(button(ButtonRelease, which, x, state));
}

TEST(EventBatch, ThousandsOfNotchesAndMotionsBecomeOneOfEach) {
  std::vector<XEvent> queue;
  for (int i = 0; i < 3000; ++i) {
    notch(queue, i % 3 == 2 ? Button5 : Button4, i);
    queue.push_back(motion(i, 2 * i));
  }
  const auto batch = coalesceEvents(queue);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].event.type, ButtonPress);
  EXPECT_EQ(batch[0].notches, 1000);  // 2000 away, 1000 towards the user
  EXPECT_EQ(batch[0].event.xbutton.x, 2999);
  EXPECT_EQ(batch[1].event.type, MotionNotify);
  EXPECT_EQ(batch[1].event.xmotion.x, 2999);
}

TEST(EventBatch, ButtonsKeysAndModifiersEndARun) {
  std::vector<XEvent> queue;
  queue.push_back(motion(1, 1));
  queue.push_back(button(ButtonPress, Button1, 1));
  queue.push_back(motion(2, 2));
  queue.push_back(motion(3, 3));
  queue.push_back(button(ButtonRelease, Button1, 3));
  notch(queue, Button4);
  notch(queue, Button4, 0, ShiftMask);
  notch(queue, Button4, 0, ShiftMask);
  notch(queue, 6);  // the horizontal wheel is a run of its own
  notch(queue, 7);
  notch(queue, 7);
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.window = kWindow;
  queue.push_back(key);
  notch(queue, Button5);
  const auto batch = coalesceEvents(queue);
  struct Expected {
    int type;
    int x;
    int notches;
  };
  const std::vector<Expected> expected{{MotionNotify, 1, 0},  {ButtonPress, 1, 0}, {MotionNotify, 3, 0},
                                       {ButtonRelease, 3, 0}, {ButtonPress, 0, 1}, {ButtonPress, 0, 2},
                                       {ButtonPress, 0, -1},  {KeyPress, 0, 0},    {ButtonPress, 0, -1}};
  ASSERT_EQ(batch.size(), expected.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(batch[i].event.type, expected[i].type) << i;
    EXPECT_EQ(batch[i].notches, expected[i].notches) << i;
    if (batch[i].event.type != KeyPress) {
      EXPECT_EQ(batch[i].event.xbutton.x, expected[i].x) << i;
    }
  }
  EXPECT_EQ(batch[5].event.xbutton.state, static_cast<unsigned>(ShiftMask));
}

}  // namespace
}  // namespace tessil::host
