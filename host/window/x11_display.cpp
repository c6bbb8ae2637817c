// Opening the X connection, choosing the visual, waiting for events.
#include "host/window/x11_display.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {

// Opens the connection to the X server, picks a true-colour visual of depth 24, or failing that
// 32, and makes a colour map for it. Windows and images of the host are built from that visual,
// depth and colour map, so they agree on the pixel format. Event loops sleep in waitForEvent,
// which watches the connection together with one optional descriptor.
X11Display::X11Display(const std::string& name) {
  display_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  const std::string shown = name.empty() ? std::string(XDisplayName(nullptr)) : name;
  if (display_ == nullptr && shown.empty())
    platform::raiseError(platform::ErrorNumber::PathFileAccessError, "Cannot open a display: DISPLAY is not set");
  if (display_ == nullptr)
    platform::raiseError(platform::ErrorNumber::PathFileAccessError, "Cannot open the display \"" + shown + "\"");
  const int screen = DefaultScreen(display_);
  if (!XMatchVisualInfo(display_, screen, 24, TrueColor, &visual_) &&
      !XMatchVisualInfo(display_, screen, 32, TrueColor, &visual_)) {
    // A constructor that raises never runs the destructor, so the connection is closed by hand
    // here.
    XCloseDisplay(display_);
    platform::raiseError(platform::ErrorNumber::PathFileAccessError,
                         "The display \"" + shown + "\" offers no true-colour visual");
  }
  colormap_ = XCreateColormap(display_, RootWindow(display_, screen), visual_.visual, AllocNone);
}

X11Display::~X11Display() {
  XFreeColormap(display_, colormap_);
  XCloseDisplay(display_);
}

Atom X11Display::atom(const char* name) const { return XInternAtom(display_, name, False); }

bool X11Display::waitForEvent(std::optional<std::chrono::steady_clock::time_point> deadline, int alsoReadable) const {
  for (;;) {
    // Events already read into Xlib's queue no longer make the socket readable, so the queue is
    // checked before sleeping. XPending also flushes pending requests.
    if (XPending(display_) > 0) return true;
    int timeout = -1;
    if (deadline) {
      // Rounding up turns 0.4 ms into 1, so poll neither spins nor ends before the deadline.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      timeout = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
    }
    pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {alsoReadable, POLLIN, 0}};
    const pollfd& connection = watched[0];
    const int ready = ::poll(watched, alsoReadable < 0 ? 1 : 2, timeout);
    // A signal only restarts the loop, which works out the remaining time afresh.
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && alsoReadable >= 0 && (watched[1].revents & POLLIN)) return true;
    // A dead connection: XPending's I/O error handler takes over from here.
    if (ready > 0 && (connection.revents & (POLLERR | POLLHUP)) && !(connection.revents & POLLIN))
      return XPending(display_) > 0;
  }
}

}  // namespace tessil::host
