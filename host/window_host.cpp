// The window's life: creation, painting, pushes of changed regions, events.
#include "host/window_host.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iostream>

#include "platform/picture_box.h"

namespace tessil::host {

namespace {

// X11 windows need at least one pixel a side; very large controls show their top-left part.
constexpr int32_t kLargestSide = 8192;
constexpr auto kMapTimeout = std::chrono::seconds(10);

int32_t windowSide(float twips) { return std::clamp(platform::twipsToPixels(twips), 1, kLargestSide); }

}  // namespace

// The initialisers read options_, because the parameter has been moved from. The callback captures
// `this`, so the host must stay at its address while the message box can call it. Passing false
// lets exposes through during a dialog but keeps keys and close requests from acting.
WindowHost::WindowHost(WindowOptions options)
    : options_(std::move(options)),
      display_(options_.display),
      messageBox_(
          display_, painter_.text(), [this](const XEvent& event) { handle(event, false); }, options_.closeAfter) {}

// destroyed_ covers both a window destroyed from outside and one already taken down by finish(),
// so it is not destroyed twice.
WindowHost::~WindowHost() {
  if (gc_ != nullptr) XFreeGC(display_.get(), gc_);
  if (window_ != 0 && !destroyed_) XDestroyWindow(display_.get(), window_);
  XFlush(display_.get());
}

// Creates the window at the control's size, waits for it to show and paints it the first time. The
// other members return early or have nothing to act on until control_ is set here.
void WindowHost::attach(control::Curvetta& control) {
  control_ = &control;
  Display* display = display_.get();
  const int screen = DefaultScreen(display);
  width_ = windowSide(control.userControl().width());
  height_ = windowSide(control.userControl().height());

  XSetWindowAttributes attributes{};
  attributes.colormap = display_.colormap();
  attributes.border_pixel = 0;
  // No background: the server leaves exposed parts to us, so they never flash.
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask;
  window_ = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), 0, display_.depth(), InputOutput, display_.visual(),
                          CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
  XStoreName(display, window_, options_.title.c_str());
  XChangeProperty(display, window_, display_.atom("_NET_WM_NAME"), display_.atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(options_.title.data()), static_cast<int>(options_.title.size()));
  closeRequest_ = display_.atom("WM_DELETE_WINDOW");
  XSetWMProtocols(display, window_, &closeRequest_, 1);
  gc_ = XCreateGC(display, window_, 0, nullptr);
  messageBox_.setOwner(window_);
  XMapWindow(display, window_);

  // Pushes before the window shows would be lost: wait until it is mapped.
  const auto deadline = std::chrono::steady_clock::now() + kMapTimeout;
  XEvent event;
  // Takes only the map notice out of the queue; other events, such as the first exposes, stay
  // there for processEvents() or finish().
  while (!XCheckTypedWindowEvent(display, window_, MapNotify, &event))
    if (!display_.waitForEvent(deadline)) break;
  repaint();
  sync();
}

void WindowHost::repaint() {
  if (control_ == nullptr || destroyed_) return;
  if (!image_ || image_->width() != width_ || image_->height() != height_) {
    // The old image is released before the new one is allocated, so the two never take up memory
    // together. If the allocation raises an error, image_ stays empty.
    image_.reset();
    image_ = std::make_unique<X11Image>(display_, width_, height_);
    painted_ = platform::Bitmap(width_, height_, platform::resolveColor(control_->userControl().backColor()));
  } else {
    painted_.fill(platform::resolveColor(control_->userControl().backColor()));
  }
  painter_.paintInto(painted_, *control_);
  const ElementPlaces places = placeElements(*control_);
  // Remembered for refreshed(): the surface's full place, used to convert coordinates, and the
  // part of it that the frame, the control and the window leave visible.
  surfacePlace_ = places.grafico;
  surfaceShown_ = places.grafico.intersection(places.frame).intersection(places.control).intersection({0, 0, width_, height_});
  image_->copy(painted_, {0, 0, width_, height_}, 0, 0);
  image_->put(window_, gc_, {0, 0, width_, height_});
  XFlush(display_.get());
}

void WindowHost::cleared(const platform::PictureBox&) {
  if (control_ != nullptr) repaint();
}

// The quick path for drawing: only the changed rectangle goes from the surface to the window,
// without painting the control again. painted_ is not updated here; image_ holds the current
// picture, and exposes are served from that.
void WindowHost::refreshed(const platform::PictureBox& surface, platform::PixelRegion changed) {
  if (control_ == nullptr || destroyed_ || &surface != &control_->grafico() || changed.empty()) return;
  const platform::Bitmap& image = surface.image();
  // A surface resized since the last repaint has moved as well: show everything anew.
  if (image.width() != surfacePlace_.width || image.height() != surfacePlace_.height) return repaint();
  // Surface coordinates become window coordinates: with the surface at left 40, a change at 10
  // lies at 50. After clipping, the copy below subtracts the 40 again to find the source column.
  const PixelRect area = PixelRect{surfacePlace_.left + changed.left, surfacePlace_.top + changed.top, changed.width,
                                   changed.height}
                             .intersection(surfaceShown_);
  if (area.empty()) return;
  image_->copy(image, {area.left - surfacePlace_.left, area.top - surfacePlace_.top, area.width, area.height},
               area.left, area.top);
  image_->put(window_, gc_, area);
  XFlush(display_.get());
}

void WindowHost::followControlSize() {
  const int32_t width = windowSide(control_->userControl().width());
  const int32_t height = windowSide(control_->userControl().height());
  if (width == width_ && height == height_) return;
  // The new size is stored before the request, so the ConfigureNotify it causes matches and does
  // not resize the control again.
  width_ = width;
  height_ = height;
  XResizeWindow(display_.get(), window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

// The size is followed first so that the repaint already uses it; the events handled afterwards
// may repaint once more if the user has resized the window.
void WindowHost::update() {
  if (control_ == nullptr || destroyed_) return;
  followControlSize();
  repaint();
  processEvents();
  sync();
}

void WindowHost::processEvents() {
  // XNextEvent blocks on an empty queue, hence the XPending test each time round. An event handled
  // here may destroy the window, which ends the loop.
  while (!destroyed_ && XPending(display_.get()) > 0) {
    XEvent event;
    XNextEvent(display_.get(), &event);
    handle(event, true);
  }
}

// Waits until the server has processed all requests so far; False keeps the events already queued.
void WindowHost::sync() { XSync(display_.get(), False); }

// Blocks until the window is closed or closeAfter has run out, counted from this call. If a close
// was already handled earlier, the loop is skipped and the window is taken down at once.
void WindowHost::finish() {
  if (control_ == nullptr) return;
  const auto deadline =
      options_.closeAfter ? std::optional(std::chrono::steady_clock::now() + *options_.closeAfter) : std::nullopt;
  while (!closed_ && !destroyed_) {
    if (!display_.waitForEvent(deadline)) break;
    XEvent event;
    XNextEvent(display_.get(), &event);
    handle(event, true);
  }
  closed_ = true;
  if (!destroyed_) {
    XDestroyWindow(display_.get(), window_);
    destroyed_ = true;
    XFlush(display_.get());
  }
}

// Takes a size chosen from outside, stores it and passes it to the control in twips: at 15 a
// pixel, 433 pixels become 6495. An error from the control's resize is reported instead of leaving
// the event loop, and the repaint still uses the new window size.
void WindowHost::windowResized(int32_t width, int32_t height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  try {
    control_->resize(static_cast<float>(width * platform::kTwipsPerPixel),
                     static_cast<float>(height * platform::kTwipsPerPixel));
  } catch (const platform::RuntimeError& error) {
    reportError(error);
  }
  repaint();
}

void WindowHost::reportError(const platform::RuntimeError& error) {
  std::ostream& out = options_.errors ? *options_.errors : std::cerr;
  out << "error " << error.number() << ": " << error.description() << '\n';
}

// acceptInput is false when the call comes from the message box's loop. Exposes and destruction
// are handled either way, while keys and close requests are then dropped and a size change is
// reversed.
void WindowHost::handle(const XEvent& event, bool acceptInput) {
  if (event.xany.window != window_) return;
  switch (event.type) {
    case Expose:
      // Served from the stored picture without painting the control; before the first repaint
      // there is nothing to show.
      if (image_) image_->put(window_, gc_, {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
      break;
    case ConfigureNotify:
      // While a modal dialog is up the owner keeps its size, as a disabled window would.
      if (acceptInput) windowResized(event.xconfigure.width, event.xconfigure.height);
      else if (event.xconfigure.width != width_ || event.xconfigure.height != height_)
        XResizeWindow(display_.get(), window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
      break;
    case KeyPress: {
      // XLookupKeysym takes a non-const pointer, hence the cast. Index 0 gives the unshifted key,
      // so Shift and Caps Lock make no difference to q.
      const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
      if (acceptInput && (key == XK_Escape || key == XK_q)) closed_ = true;
      break;
    }
    case ClientMessage:
      if (acceptInput && static_cast<Atom>(event.xclient.data.l[0]) == closeRequest_) closed_ = true;
      break;
    case DestroyNotify:
      // Set so that later calls stop sending requests for a window id that no longer exists.
      destroyed_ = true;
      closed_ = true;
      break;
    default: break;
  }
}

}  // namespace tessil::host
