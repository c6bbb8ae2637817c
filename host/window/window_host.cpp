// The window's life: creation, painting, pushes of changed regions, events.
#include "host/window/window_host.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>
#include <iostream>

#include "painting/control_painter.h"
#include "painting/element_places.h"
#include "painting/text/text_painter.h"
#include "host/hosting/picture_elements.h"
#include "host/window/x11_display.h"
#include "host/window/x11_image.h"
#include "host/window/x11_message_box.h"
#include "platform/elements/picture_box.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

// X11 windows need at least one pixel a side; a control larger than any screen shows its
// top-left part, so the window's images stay within reason.
constexpr int32_t kLargestSide = 4096;
constexpr auto kMapTimeout = std::chrono::seconds(10);
constexpr auto kPushInterval = std::chrono::milliseconds(1);
// How far past a segment's own pixels its anti-aliased stroke may colour.
constexpr int32_t kStrokeReach = 2;

int32_t windowSide(float twips) { return std::clamp(platform::twipsToPixels(twips), 1, kLargestSide); }

}  // namespace

struct WindowHost::State {
  explicit State(WindowOptions chosen)
      : options(std::move(chosen)),
        display(options.display),
        dialog(
            display, text, [this](const XEvent& event) { handle(event, false); }, options.closeAfter),
        messageBox(*this) {}

  ~State() {
    if (gc != nullptr) XFreeGC(display.get(), gc);
    if (window != 0 && !destroyed) XDestroyWindow(display.get(), window);
    XFlush(display.get());
  }

  void attach(control::Curvetta& shown);
  void repaint();
  void paintPicture(platform::Rgb background);
  void copyToPainted(const PixelRect& region);
  void push(const platform::PictureBox& surface, platform::PixelRegion changed);
  void flushPending();
  void followControlSize();
  void windowResized(int32_t newWidth, int32_t newHeight);
  void handle(const XEvent& event, bool acceptInput);
  void processEvents();
  void finish();

  WindowOptions options;
  X11Display display;
  ControlPainter painter;
  TextPainter text;
  X11MessageBox dialog;
  // The dialog, once the window shows everything drawn before the message.
  struct ModalBox final : platform::MessageBoxService {
    explicit ModalBox(State& state) : state(state) {}
    int32_t show(std::u16string_view text, int32_t style, std::u16string_view caption) override {
      state.flushPending();
      return state.dialog.show(text, style, caption);
    }
    State& state;
  } messageBox;
  control::Curvetta* control = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Atom closeRequest = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<X11Image> image;
  // The window's picture as the painter paints it, and as the X image is filled from.
  std::vector<uint32_t> argb;
  platform::Bitmap painted;
  // How many of the surface's segments the picture shows.
  std::size_t paintedSegments = 0;
  // The plot surface's place at the last repaint, and the part of it the window shows.
  PixelRect surfacePlace;
  PixelRect surfaceShown;
  // Changed parts of the surface not yet on the window, and when the last push went out.
  PixelRect pending;
  std::chrono::steady_clock::time_point lastPush;
  bool closed = false;
  bool destroyed = false;
};

void WindowHost::State::attach(control::Curvetta& shown) {
  control = &shown;
  Display* x = display.get();
  const int screen = DefaultScreen(x);
  width = windowSide(shown.userControl().width());
  height = windowSide(shown.userControl().height());

  XSetWindowAttributes attributes{};
  attributes.colormap = display.colormap();
  attributes.border_pixel = 0;
  // No background: the server leaves exposed parts to us, so they never flash.
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask;
  window = XCreateWindow(x, RootWindow(x, screen), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                         display.depth(), InputOutput, display.visual(),
                         CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
  XStoreName(x, window, options.title.c_str());
  XChangeProperty(x, window, display.atom("_NET_WM_NAME"), display.atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(options.title.data()), static_cast<int>(options.title.size()));
  closeRequest = display.atom("WM_DELETE_WINDOW");
  XSetWMProtocols(x, window, &closeRequest, 1);
  gc = XCreateGC(x, window, 0, nullptr);
  dialog.setOwner(window);
  XMapWindow(x, window);

  // Pushes before the window shows would be lost: wait until it is mapped.
  const auto deadline = std::chrono::steady_clock::now() + kMapTimeout;
  XEvent event;
  while (!XCheckTypedWindowEvent(x, window, MapNotify, &event))
    if (!display.waitForEvent(deadline)) break;
  repaint();
  XSync(x, False);
}

void WindowHost::State::repaint() {
  if (control == nullptr || destroyed) return;
  const platform::Rgb background = platform::resolveColor(control->userControl().backColor());
  if (!image || image->width() != width || image->height() != height) {
    image.reset();
    image = std::make_unique<X11Image>(display, width, height);
    painted = platform::Bitmap(width, height, background);
    argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  }
  paintPicture(background);
  pending = {};
  const ElementPlaces places = placeElements(elementsOf(*control));
  surfacePlace = places.grafico;
  surfaceShown =
      places.grafico.intersection(places.frame).intersection(places.control).intersection({0, 0, width, height});
  image->copy(painted, {0, 0, width, height}, 0, 0);
  image->put(window, gc, {0, 0, width, height});
  XFlush(display.get());
}

// Paints the window's picture afresh; a control smaller than the window leaves the rest in
// the control surface's colour.
void WindowHost::State::paintPicture(platform::Rgb background) {
  const uint32_t fill =
      0xFF000000u | uint32_t{background.red} << 16 | uint32_t{background.green} << 8 | background.blue;
  std::fill(argb.begin(), argb.end(), fill);
  painter.paintArgb(elementsOf(*control), 1, argb.data(), width, height, width * 4);
  paintedSegments = control->grafico().displayList().segments.size();
  copyToPainted({0, 0, width, height});
}

void WindowHost::State::copyToPainted(const PixelRect& region) {
  const PixelRect area = region.intersection({0, 0, width, height});
  for (int32_t y = area.top; y < area.bottom(); ++y)
    for (int32_t x = area.left; x < area.right(); ++x) {
      const uint32_t pixel =
          argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      painted.setPixel(
          x, y, {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)});
    }
}

void WindowHost::State::push(const platform::PictureBox& surface, platform::PixelRegion changed) {
  if (control == nullptr || destroyed || &surface != &control->grafico() || changed.empty()) return;
  const platform::Bitmap& surfaceImage = surface.image();
  // A surface resized since the last repaint has moved as well: show everything anew.
  if (surfaceImage.width() != surfacePlace.width || surfaceImage.height() != surfacePlace.height) return repaint();
  // The anti-aliased curve reaches a little past the pixels the surface's own image changed.
  const PixelRect area =
      PixelRect{surfacePlace.left + changed.left - kStrokeReach, surfacePlace.top + changed.top - kStrokeReach,
                changed.width + 2 * kStrokeReach, changed.height + 2 * kStrokeReach}
          .intersection(surfaceShown);
  if (area.empty()) return;
  pending = pending.empty() ? area : PixelRect::bounding(pending, area);
  // A refresh that comes a millisecond or more after the last push goes out at once. Faster
  // ones join it for at most a millisecond: the X server handles one request per batch
  // instead of one a segment, and the curve still grows in real time.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPush >= kPushInterval) {
    flushPending();
    lastPush = now;
  }
}

void WindowHost::State::flushPending() {
  if (control == nullptr || destroyed) return;
  if (!pending.empty()) {
    // Only the segments drawn since the last paint are stroked, over what it left.
    const std::size_t drawn = control->grafico().displayList().segments.size();
    if (drawn < paintedSegments) {
      paintPicture(platform::resolveColor(control->userControl().backColor()));
    } else {
      painter.paintSegmentsArgb(elementsOf(*control), paintedSegments, argb.data(), width, height, width * 4);
      paintedSegments = drawn;
      copyToPainted(pending);
    }
    image->copy(painted, pending, pending.left, pending.top);
    image->put(window, gc, pending);
    pending = {};
  }
  XFlush(display.get());
}

void WindowHost::State::followControlSize() {
  const int32_t newWidth = windowSide(control->userControl().width());
  const int32_t newHeight = windowSide(control->userControl().height());
  if (newWidth == width && newHeight == height) return;
  width = newWidth;
  height = newHeight;
  XResizeWindow(display.get(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void WindowHost::State::windowResized(int32_t newWidth, int32_t newHeight) {
  if (newWidth == width && newHeight == height) return;
  width = newWidth;
  height = newHeight;
  try {
    control->resize(static_cast<float>(width * platform::kTwipsPerPixel),
                    static_cast<float>(height * platform::kTwipsPerPixel));
  } catch (const platform::RuntimeError& error) {
    // Raised in a window event, the error has no caller but the host.
    std::ostream& out = options.errors ? *options.errors : std::cerr;
    out << "error " << error.number() << ": " << error.description() << '\n';
  }
  repaint();
}

void WindowHost::State::handle(const XEvent& event, bool acceptInput) {
  if (event.xany.window != window) return;
  switch (event.type) {
    case Expose:
      if (image) image->put(window, gc, {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
      break;
    case ConfigureNotify:
      // While a modal dialog is up the owner keeps its size, as a disabled window would.
      if (acceptInput)
        windowResized(event.xconfigure.width, event.xconfigure.height);
      else if (event.xconfigure.width != width || event.xconfigure.height != height)
        XResizeWindow(display.get(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
      break;
    case KeyPress: {
      XKeyEvent key = event.xkey;
      const KeySym symbol = XLookupKeysym(&key, 0);
      if (acceptInput && (symbol == XK_Escape || symbol == XK_q)) closed = true;
      break;
    }
    case ClientMessage:
      if (acceptInput && static_cast<Atom>(event.xclient.data.l[0]) == closeRequest) closed = true;
      break;
    case DestroyNotify:
      destroyed = true;
      closed = true;
      break;
    default:
      break;
  }
}

void WindowHost::State::processEvents() {
  flushPending();
  while (!destroyed && XPending(display.get()) > 0) {
    XEvent event;
    XNextEvent(display.get(), &event);
    handle(event, true);
  }
}

void WindowHost::State::finish() {
  if (control == nullptr) return;
  const auto deadline =
      options.closeAfter ? std::optional(std::chrono::steady_clock::now() + *options.closeAfter) : std::nullopt;
  flushPending();
  while (!closed && !destroyed) {
    if (!display.waitForEvent(deadline)) break;
    XEvent event;
    XNextEvent(display.get(), &event);
    handle(event, true);
  }
  closed = true;
  if (!destroyed) {
    XDestroyWindow(display.get(), window);
    destroyed = true;
    XFlush(display.get());
  }
}

WindowHost::WindowHost(WindowOptions options) : state_(std::make_unique<State>(std::move(options))) {}

WindowHost::~WindowHost() = default;

void WindowHost::attach(control::Curvetta& control) { state_->attach(control); }

platform::MessageBoxService& WindowHost::messageBox() { return state_->messageBox; }

void WindowHost::update() {
  if (state_->control == nullptr || state_->destroyed) return;
  state_->followControlSize();
  state_->repaint();
  state_->processEvents();
  sync();
}

void WindowHost::finish() { state_->finish(); }

void WindowHost::cleared(const platform::PictureBox&) { state_->repaint(); }

void WindowHost::refreshed(const platform::PictureBox& surface, platform::PixelRegion changed) {
  state_->push(surface, changed);
}

void WindowHost::processEvents() { state_->processEvents(); }

void WindowHost::sync() {
  state_->flushPending();
  XSync(state_->display.get(), False);
}

unsigned long WindowHost::window() const noexcept { return state_->window; }

bool WindowHost::closed() const noexcept { return state_->closed; }

}  // namespace tessil::host
