// A connection to an X server, with the true-colour visual the host paints in.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <optional>
#include <string>

namespace tessil::host {

/// One connection, closed with the object. Picks a 24- or 32-bit true-colour visual.
class X11Display {
 public:
  /// Connects to `name`, or to $DISPLAY when it is empty. Error 75 (with the display's
  /// name in the description) when no server answers or it offers no true-colour visual.
  explicit X11Display(const std::string& name = {});
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  Display* get() const noexcept { return display_; }
  Visual* visual() const noexcept { return visual_.visual; }
  int depth() const noexcept { return visual_.depth; }
  /// A colour map for the visual, for the windows the host creates.
  Colormap colormap() const noexcept { return colormap_; }
  Atom atom(const char* name) const;

  /// Waits until an event is queued, `alsoReadable` (when not -1) can be read, or `deadline`
  /// passes (none: waits as long as it takes). True when an event is queued or the
  /// descriptor is readable.
  bool waitForEvent(std::optional<std::chrono::steady_clock::time_point> deadline, int alsoReadable = -1) const;

 private:
  Display* display_ = nullptr;
  XVisualInfo visual_{};
  Colormap colormap_ = 0;
};

}  // namespace tessil::host
