// What an X window shows, read back with XGetImage for tests of the window host.
#pragma once

#include <X11/Xlib.h>

#include "platform/elements/bitmap.h"

namespace tessil::testing {

/// What is on the screen in `window`, read with XGetImage and converted here, independently
/// of the host's own pixel conversion; an empty bitmap when it cannot be read.
platform::Bitmap screenshot(Display* display, Window window);

}  // namespace tessil::testing
