// The window's life: creation, painting, pushes of changed regions, events.
#include "host/window/window_host.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "control/gesture_views.h"
#include "control/hover_readout.h"

#include "painting/control_painter.h"
#include "painting/element_places.h"
#include "painting/text/text_painter.h"
#include "host/hosting/picture_elements.h"
#include "host/window/chart_overlay.h"
#include "host/window/view_read_worker.h"
#include "host/window/x11_display.h"
#include "host/window/x11_event_batch.h"
#include "host/window/x11_image.h"
#include "host/window/x11_message_box.h"
#include "platform/elements/picture_box.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

// X11 windows need at least one pixel a side; a control larger than any screen shows its
// top-left part, so the window's images stay within reason.
constexpr int32_t kLargestSide = 4096;
constexpr auto kMapTimeout = std::chrono::seconds(10);
constexpr auto kPushInterval = std::chrono::milliseconds(1);
// How far past a segment's own pixels its anti-aliased stroke may colour.
constexpr int32_t kStrokeReach = 2;

// Two presses of the left button this close in time and place are a double-click.
constexpr Time kDoubleClickTime = 400;
constexpr int kDoubleClickReach = 4;

// The keys that step the view, on the main block and on the keypad.
struct KeyStep {
  KeySym symbol;
  control::ViewKey key;
};
constexpr KeyStep kViewKeys[] = {
    {XK_plus, control::ViewKey::ZoomIn},
    {XK_equal, control::ViewKey::ZoomIn},
    {XK_KP_Add, control::ViewKey::ZoomIn},
    {XK_minus, control::ViewKey::ZoomOut},
    {XK_KP_Subtract, control::ViewKey::ZoomOut},
    {XK_Left, control::ViewKey::Left},
    {XK_KP_Left, control::ViewKey::Left},
    {XK_Right, control::ViewKey::Right},
    {XK_KP_Right, control::ViewKey::Right},
    {XK_Up, control::ViewKey::Up},
    {XK_KP_Up, control::ViewKey::Up},
    {XK_Down, control::ViewKey::Down},
    {XK_KP_Down, control::ViewKey::Down},
};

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
  void handle(const XEvent& event, bool acceptInput, int notches = 0);
  void handleQueued();
  void processEvents();
  void finish();

  // Gestures: each changes the view through the explorer and repaints once it is drawn.
  bool explorable() const;
  bool onSurface(int32_t x, int32_t y) const { return surfaceShown.contains(x, y); }
  void buttonPressed(const XButtonEvent& press, int notches);
  void buttonReleased(const XButtonEvent& release);
  void pointerMoved(int32_t x, int32_t y, unsigned state);
  void keyPressed(XKeyEvent& key);
  control::ChartView currentView() const;
  void showView(const std::optional<control::ChartView>& view);
  void requestView(ViewReading& reading, const std::optional<control::ChartView>& view);
  void previewView(const control::ChartView& from, const control::ChartView& to);
  void showRead();
  template <typename Draw>
  std::string redraw(Draw&& draw);
  void showRedrawn(const std::string& failure);
  void reportFailure(const std::string& line);
  void hoverAt(int32_t x, int32_t y);
  void showOverlay();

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

  ChartExplorer* explorer = nullptr;
  // A drag with the left button pans from the view it started on; one with the right draws
  // a rubber band.
  enum class Drag { Still, Pan, Band } drag = Drag::Still;
  int32_t dragX = 0, dragY = 0;
  int32_t pannedX = 0, pannedY = 0;
  control::ChartView dragView{};
  Time lastClick = 0;
  int32_t lastClickX = 0, lastClickY = 0;
  bool clicked = false;
  // While a gesture's view is drawn the window keeps the last picture, then paints the new
  // one whole.
  bool redrawing = false;
  ChartOverlay overlay;
  // Where the explorer reads each view anew: the view asked for and not yet shown, and the
  // worker reading it. Last, so the worker stops first.
  bool viewAsked = false;
  std::optional<control::ChartView> askedView;
  std::unique_ptr<ViewReadWorker> worker;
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
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | LeaveWindowMask;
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
  if (overlay.empty()) {
    image->put(window, gc, {0, 0, width, height});
    XFlush(display.get());
  } else {
    showOverlay();
  }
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
  if (control == nullptr || destroyed || redrawing || &surface != &control->grafico() || changed.empty()) return;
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
    // What the pushes painted over goes back on top.
    if (!overlay.empty()) showOverlay();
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
  const int32_t surfaceWidth = surfacePlace.width;
  repaint();
  // A query's view was read for the old width's pixel columns: the worker reads it again
  // for the new ones (a request replaces the one waiting, so a dragged edge queues no reads),
  // the old rows drawn at the new width meanwhile.
  ViewReading* reading = explorer != nullptr ? explorer->reading() : nullptr;
  if (reading != nullptr && surfacePlace.width != surfaceWidth && surfacePlace.width > 0 &&
      (viewAsked || control->chartSettings().view))
    requestView(*reading, viewAsked ? askedView : std::optional(currentView()));
}

void WindowHost::State::handle(const XEvent& event, bool acceptInput, int notches) {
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
      if (acceptInput) keyPressed(key);
      break;
    }
    case ButtonPress:
      if (acceptInput) buttonPressed(event.xbutton, notches);
      break;
    case ButtonRelease:
      if (acceptInput) buttonReleased(event.xbutton);
      break;
    case MotionNotify:
      if (acceptInput) pointerMoved(event.xmotion.x, event.xmotion.y, event.xmotion.state);
      break;
    case LeaveNotify:
      if (acceptInput && drag == Drag::Still && (overlay.crosshair || !overlay.readout.empty())) {
        overlay.crosshair.reset();
        overlay.point.reset();
        overlay.readout.clear();
        showOverlay();
      }
      break;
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

// Everything queued at once, coalesced: however fast the pointer or the wheel goes, a batch
// costs one redraw for its motion and one for each run of wheel notches.
void WindowHost::State::handleQueued() {
  for (const BatchedEvent& batched : coalesceEvents(takeQueuedEvents(display.get()))) {
    if (destroyed) break;
    handle(batched.event, true, batched.notches);
  }
}

void WindowHost::State::processEvents() {
  flushPending();
  while (!destroyed && XPending(display.get()) > 0) handleQueued();
  if (!destroyed) showRead();
}

void WindowHost::State::finish() {
  if (control == nullptr) return;
  const auto deadline =
      options.closeAfter ? std::optional(std::chrono::steady_clock::now() + *options.closeAfter) : std::nullopt;
  flushPending();
  while (!closed && !destroyed) {
    if (!display.waitForEvent(deadline, worker ? worker->readyDescriptor() : -1)) break;
    handleQueued();
    if (!destroyed) showRead();
  }
  closed = true;
  if (!destroyed) {
    XDestroyWindow(display.get(), window);
    destroyed = true;
    XFlush(display.get());
  }
}

bool WindowHost::State::explorable() const {
  if (explorer == nullptr || control == nullptr || control->series().empty()) return false;
  const control::ChartView view = control::gestureStartView(*control);
  return view.minX < view.maxX && view.minY < view.maxY && !surfaceShown.empty();
}

void WindowHost::State::buttonPressed(const XButtonEvent& press, int notches) {
  if (!onSurface(press.x, press.y) || !explorable()) return;
  const control::GestureSurface surface = control::gestureSurface(*control);
  const double sx = press.x - surfacePlace.left, sy = press.y - surfacePlace.top;
  if (isWheelButton(press.button)) {
    if (notches == 0) return;
    const control::ZoomAxes axes = control::wheelAxes((press.state & ShiftMask) != 0, (press.state & ControlMask) != 0);
    return showView(control::wheelView(currentView(), notches, sx, sy, surface, axes));
  }
  if (press.button == Button1) {
    const bool twice = clicked && press.time - lastClick <= kDoubleClickTime &&
                       std::abs(press.x - lastClickX) <= kDoubleClickReach &&
                       std::abs(press.y - lastClickY) <= kDoubleClickReach;
    clicked = !twice;
    lastClick = press.time;
    lastClickX = press.x;
    lastClickY = press.y;
    if (twice) {
      drag = Drag::Still;
      return showView(std::nullopt);
    }
    drag = Drag::Pan;
  } else if (press.button == Button3) {
    drag = Drag::Band;
  } else {
    return;
  }
  dragX = pannedX = press.x;
  dragY = pannedY = press.y;
  dragView = currentView();
}

void WindowHost::State::buttonReleased(const XButtonEvent& release) {
  if (drag == Drag::Pan && release.button == Button1) {
    pointerMoved(release.x, release.y, Button1Mask);
    drag = Drag::Still;
  } else if (drag == Drag::Band && release.button == Button3) {
    drag = Drag::Still;
    overlay.band.reset();
    const auto band =
        control::bandView(dragView, dragX - surfacePlace.left, dragY - surfacePlace.top, release.x - surfacePlace.left,
                          release.y - surfacePlace.top, control::gestureSurface(*control));
    if (band)
      showView(*band);
    else
      showOverlay();
  }
}

void WindowHost::State::pointerMoved(int32_t x, int32_t y, unsigned state) {
  if (drag == Drag::Pan && (state & Button1Mask)) {
    if (x == pannedX && y == pannedY) return;
    pannedX = x;
    pannedY = y;
    // From the view the drag started on: a motion left out of a batch loses nothing.
    clicked = false;
    return showView(control::panView(dragView, x - dragX, y - dragY, control::gestureSurface(*control)));
  }
  if (drag == Drag::Band && (state & Button3Mask)) {
    overlay.band = PixelRect{dragX, dragY, x - dragX, y - dragY};
    return showOverlay();
  }
  hoverAt(x, y);
}

void WindowHost::State::keyPressed(XKeyEvent& key) {
  KeySym symbol = NoSymbol;
  char typed[8];
  XLookupString(&key, typed, sizeof typed, &symbol, nullptr);
  if (symbol == XK_Escape || symbol == XK_q) {
    closed = true;
    return;
  }
  if (symbol == XK_Home || symbol == XK_KP_Home) {
    if (explorable()) showView(std::nullopt);
    return;
  }
  const auto step = std::find_if(std::begin(kViewKeys), std::end(kViewKeys),
                                 [symbol](const KeyStep& key) { return key.symbol == symbol; });
  if (step != std::end(kViewKeys) && explorable())
    showView(control::keyView(currentView(), step->key, control::gestureSurface(*control)));
}

// The view asked for and not yet read, else the one the chart shows: gestures made while a
// read runs go on from where the last one left.
control::ChartView WindowHost::State::currentView() const {
  if (viewAsked && askedView) return *askedView;
  return control::gestureStartView(*control);
}

// Draws the chart for `view` (none: the data's extents). The window shows the last picture
// until the drawing is done, then the new one whole; an error goes to the status line and
// the errors' stream, and the chart stays as the member left it.
void WindowHost::State::showView(const std::optional<control::ChartView>& view) {
  if (view && *view == currentView() && !control->chartSettings().drawsAsSpecified()) return;
  if (ViewReading* reading = explorer->reading()) return requestView(*reading, view);
  showRedrawn(redraw([&] {
    if (view)
      explorer->showView(*view);
    else
      explorer->showDataExtents();
  }));
}

// Runs `draw`, a member call that redraws the chart, while the window keeps the last
// picture; returns the error it raised as the status line says it, else empty.
template <typename Draw>
std::string WindowHost::State::redraw(Draw&& draw) {
  redrawing = true;
  std::string failure;
  try {
    draw();
  } catch (const platform::RuntimeError& error) {
    failure = "error " + std::to_string(error.number()) + ": " + error.description();
  } catch (const std::bad_alloc&) {
    failure = platform::errorLine(platform::ErrorNumber::OutOfMemory);
  }
  redrawing = false;
  return failure;
}

// The redrawn chart shown whole with `failure` in the status line, and the hover's point
// found again in the new picture.
void WindowHost::State::showRedrawn(const std::string& failure) {
  reportFailure(failure);
  overlay.point.reset();
  overlay.readout.clear();
  repaint();
  if (overlay.crosshair) hoverAt(overlay.crosshair->x, overlay.crosshair->y);
}

// The status line says what went wrong, as the errors' stream does; empty clears it.
void WindowHost::State::reportFailure(const std::string& line) {
  overlay.status = platform::fromUtf8(line);
  if (line.empty()) return;
  std::ostream& out = options.errors ? *options.errors : std::cerr;
  out << line << '\n';
}

// A view read anew: the worker reads it while the window shows the last picture, scaled to
// the new view, and gestures go on from the view asked for.
void WindowHost::State::requestView(ViewReading& reading, const std::optional<control::ChartView>& view) {
  if (!worker) worker = std::make_unique<ViewReadWorker>(reading);
  const control::ChartView from = currentView();
  viewAsked = true;
  askedView = view;
  worker->request(view, surfacePlace.width);
  if (view) previewView(from, *view);
}

// The surface as it showed `from`, each pixel taken from where `to` finds the same data;
// what `from` did not show is left in the surface's colour.
void WindowHost::State::previewView(const control::ChartView& from, const control::ChartView& to) {
  const control::GestureSurface surface = control::gestureSurface(*control);
  if (surfaceShown.empty() || !(surface.pixelWidth > 0) || !(surface.pixelHeight > 0)) return;
  const platform::Bitmap before = painted;
  const platform::Rgb background = platform::resolveColor(control->grafico().backColor());
  std::vector<int32_t> columns(static_cast<std::size_t>(surfaceShown.width));
  for (int32_t x = 0; x < surfaceShown.width; ++x) {
    const double share = (surfaceShown.left + x - surfacePlace.left + 0.5) / surface.pixelWidth;
    const double value = control::axisValueAt(to.minX, to.maxX, share, surface.logX);
    const double old = control::axisShareOf(from.minX, from.maxX, value, surface.logX) * surface.pixelWidth;
    columns[static_cast<std::size_t>(x)] =
        std::isfinite(old) && old >= 0 && old < surface.pixelWidth ? surfacePlace.left + static_cast<int32_t>(old) : -1;
  }
  for (int32_t y = surfaceShown.top; y < surfaceShown.bottom(); ++y) {
    const double share = 1 - (y - surfacePlace.top + 0.5) / surface.pixelHeight;
    const double value = control::axisValueAt(to.minY, to.maxY, share, surface.logY);
    const double old = (1 - control::axisShareOf(from.minY, from.maxY, value, surface.logY)) * surface.pixelHeight;
    const int32_t row =
        std::isfinite(old) && old >= 0 && old < surface.pixelHeight ? surfacePlace.top + static_cast<int32_t>(old) : -1;
    for (int32_t x = 0; x < surfaceShown.width; ++x) {
      const int32_t column = columns[static_cast<std::size_t>(x)];
      const bool shown = row >= 0 && column >= 0 && surfaceShown.contains(column, row);
      painted.setPixel(surfaceShown.left + x, y, shown ? before.pixel(column, row) : background);
    }
  }
  showOverlay();
}

// The newest read, once done: drawn on the control and shown whole. A read that failed
// leaves the chart as it was and says so in the status line; the next view reads again.
void WindowHost::State::showRead() {
  if (!worker) return;
  std::optional<ViewReadWorker::Done> done = worker->takeDone();
  if (!done || explorer == nullptr || explorer->reading() == nullptr) return;
  viewAsked = false;
  const std::string failure =
      done->error.empty() ? redraw([&] { explorer->reading()->show(done->view, done->rows); }) : done->error;
  showRedrawn(failure);
}

void WindowHost::State::hoverAt(int32_t x, int32_t y) {
  if (!onSurface(x, y) || control == nullptr || control->series().empty()) {
    if (!overlay.crosshair) return;
    overlay.crosshair.reset();
    overlay.point.reset();
    overlay.readout.clear();
    return showOverlay();
  }
  overlay.crosshair = ChartOverlay::Place{x, y};
  overlay.point.reset();
  overlay.readout.clear();
  std::optional<ChartExplorer::Point> found;
  if (explorer != nullptr) try {
      found = explorer->nearestPoint(x - surfacePlace.left, y - surfacePlace.top);
    } catch (const platform::RuntimeError&) {
      // A control without the member shows the crosshair alone.
    }
  const auto series = found ? static_cast<std::size_t>(found->series) : 0;
  if (found && series < control->series().size()) {
    const control::SurfacePlace place = control::placeOnSurface(control::gestureStartView(*control),
                                                                control::gestureSurface(*control), found->x, found->y);
    if (std::isfinite(place.px) && std::isfinite(place.py) && std::abs(place.px) < kLargestSide &&
        std::abs(place.py) < kLargestSide)
      overlay.point = ChartOverlay::Place{surfacePlace.left + static_cast<int32_t>(std::lround(place.px)),
                                          surfacePlace.top + static_cast<int32_t>(std::lround(place.py))};
    const control::HoverPoint point{found->x, found->y,      place.px,
                                    place.py, found->series, control->series()[series].name};
    overlay.readout = control::readoutText(point, control->chartSettings(), control->decimalSeparator());
  }
  showOverlay();
}

// The picture with the overlay over it, put on the window whole; with no overlay, the
// picture alone.
void WindowHost::State::showOverlay() {
  if (!image || destroyed) return;
  if (overlay.empty()) {
    image->copy(painted, {0, 0, width, height}, 0, 0);
  } else {
    platform::Bitmap over = painted;
    try {
      drawOverlay(over, surfaceShown, overlay, text);
    } catch (const platform::RuntimeError&) {
      // Without fonts the lines still show; the text is left out.
      ChartOverlay lines = overlay;
      lines.readout.clear();
      lines.status.clear();
      over = painted;
      drawOverlay(over, surfaceShown, lines, text);
    }
    image->copy(over, {0, 0, width, height}, 0, 0);
  }
  image->put(window, gc, {0, 0, width, height});
  XFlush(display.get());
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

void WindowHost::explore(ChartExplorer* explorer) {
  if (explorer == state_->explorer) return;
  // The worker reads for the explorer it was made for.
  state_->worker.reset();
  state_->viewAsked = false;
  state_->explorer = explorer;
}

bool WindowHost::reading() const { return state_->worker && state_->worker->busy(); }

void WindowHost::cleared(const platform::PictureBox&) {
  if (!state_->redrawing) state_->repaint();
}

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
