// The window's gestures under a private Xvfb, sent as X events: each changes the control's
// view as the shared gesture arithmetic says and leaves on screen what the painter paints
// for that view; the hover draws its crosshair and readout over the picture; a flood of
// notches costs one redraw; and `curvetta table --show` zooms from the keyboard to the very
// picture `--view` draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "control/gesture_views.h"
#include "control/hover_readout.h"
#include "host/hosting/chart_explorer.h"
#include "host/hosting/picture_elements.h"
#include "host/window/chart_overlay.h"
#include "host/window/window_host.h"
#include "painting/control_painter.h"
#include "painting/element_places.h"
#include "painting/png_writer.h"
#include "platform/runtime/runtime_error.h"
#include "tests/plot/plot_test_support.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/decoded_bitmap.h"
#include "tests/support/nearest_point.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"
#include "tests/support/window_host_fixture.h"
#include "tests/support/x11_pointer_events.h"
#include "tests/support/x11_screenshot.h"
#include "tests/support/x11_windows.h"
#include "tests/support/xvfb_server.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessil::host {
namespace {

using control::ChartView;
using platform::Bitmap;
using Clock = std::chrono::steady_clock;

// The view members called on the control itself, counted.
struct CountingExplorer final : ChartExplorer {
  explicit CountingExplorer(control::Curvetta& chart) : chart(chart) {}
  void showView(const ChartView& view) override {
    ++calls;
    if (failWith) platform::raiseError(*failWith, "the view cannot be drawn");
    chart.setView(view.minX, view.maxX, view.minY, view.maxY);
  }
  void showDataExtents() override {
    ++calls;
    chart.autoView();
  }
  std::optional<Point> nearestPoint(double px, double py) override { return testing::nearestPointOf(chart, px, py); }
  control::Curvetta& chart;
  int calls = 0;
  std::optional<platform::ErrorNumber> failWith;
};

// A table read anew for each view, as a reduced query is: the points inside the view, read
// on the window's worker and held there until the test opens the gate; a cancel ends the
// read held with an error, as an interrupted statement does.
struct TableReading final : ViewReading {
  TableReading(control::Curvetta& chart, std::vector<double> xs, std::vector<double> ys)
      : chart(chart), xs(std::move(xs)), ys(std::move(ys)) {}

  Rows read(const std::optional<ChartView>& view, int32_t pixelWidth) override {
    std::unique_lock lock(mutex);
    ++started;
    lastWidth = pixelWidth;
    changed.notify_all();
    changed.wait(lock, [&] { return open || cancelled; });
    if (cancelled) {
      cancelled = false;
      platform::raiseError(platform::ErrorNumber::RecordsetSourceError, "interrupted");
    }
    if (failNext) {
      failNext = false;
      platform::raiseError(platform::ErrorNumber::PathFileAccessError, "the server closed the connection");
    }
    std::vector<double> inX, inY;
    for (std::size_t i = 0; i < xs.size(); ++i)
      if (!view || (xs[i] >= view->minX && xs[i] <= view->maxX)) {
        inX.push_back(xs[i]);
        inY.push_back(ys[i]);
      }
    return std::make_shared<const platform::DoubleArray>(testing::pointTable(inX, inY));
  }
  void cancel() noexcept override {
    const std::lock_guard lock(mutex);
    cancelled = true;
    ++cancels;
    changed.notify_all();
  }
  void show(const std::optional<ChartView>& view, const Rows& rows) override {
    ++shows;
    if (view)
      chart.setView(view->minX, view->maxX, view->minY, view->maxY);
    else
      chart.autoView();
    chart.drawLinear(*static_cast<const platform::DoubleArray*>(rows.get()), 1);
  }
  void waitForReads(int count) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return started >= count; });
  }
  void openGate() {
    const std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }

  control::Curvetta& chart;
  std::vector<double> xs, ys;
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false, cancelled = false, failNext = false;
  int started = 0, cancels = 0, shows = 0, lastWidth = 0;
};

// The view members on the control, or a reading where the data is read for each view.
struct ReadingExplorer final : ChartExplorer {
  explicit ReadingExplorer(TableReading& table) : table(table) {}
  void showView(const ChartView&) override { ADD_FAILURE() << "the kept points were drawn again"; }
  void showDataExtents() override { ADD_FAILURE() << "the kept points were drawn again"; }
  std::optional<Point> nearestPoint(double, double) override { return std::nullopt; }
  ViewReading* reading() noexcept override { return &table; }
  TableReading& table;
};

// Pixels of `actual` that differ from `expected` (every pixel when the sizes differ); on a
// difference both go to test-output/ in the build folder.
int64_t differingPixels(const Bitmap& actual, const Bitmap& expected, const std::string& name) {
  if (actual.width() != expected.width() || actual.height() != expected.height())
    return int64_t{expected.width()} * expected.height() + 1;
  int64_t differing = 0;
  for (int32_t y = 0; y < actual.height(); ++y)
    for (int32_t x = 0; x < actual.width(); ++x) differing += actual.pixel(x, y) != expected.pixel(x, y);
  if (differing != 0) {
    const std::filesystem::path folder = std::filesystem::path(TESSIL_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    writePng(actual, (folder / (name + "-actual.png")).string());
    writePng(expected, (folder / (name + "-expected.png")).string());
  }
  return differing;
}

class WindowGestures : public testing::WindowHostFixture {
 protected:
  void SetUp() override {
    WindowHostFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<double> xs, ys;
    for (int i = 0; i <= 40; ++i) {
      xs.push_back(i * 0.5);
      ys.push_back((i % 7) * 3.0 - 5);
    }
    control.drawLinear(testing::pointTable(xs, ys), 1);
  }

  WindowHost& open(ChartExplorer* explorer = nullptr) {
    WindowOptions options;
    options.title = "Curvetta explored";
    options.closeAfter = std::chrono::seconds(20);
    openHost(options);
    host->explore(explorer ? explorer : &this->explorer);
    surface = placeElements(elementsOf(control)).grafico;
    return *host;
  }

  // A pixel of the plot surface, in the window.
  int wx(double sx) const { return surface.left + static_cast<int>(sx); }
  int wy(double sy) const { return surface.top + static_cast<int>(sy); }

  XEvent pointerEvent(int type, int x, int y, unsigned state) const {
    XEvent e = testing::pointerEvent(tool, host->window(), type, x, y, state);
    e.xbutton.time = now;
    return e;
  }
  void send(XEvent& event, long mask) { XSendEvent(tool, host->window(), False, mask, &event); }
  void press(unsigned button, int x, int y, unsigned state = 0) {
    XEvent e = pointerEvent(ButtonPress, x, y, state);
    e.xbutton.button = button;
    send(e, ButtonPressMask);
  }
  void release(unsigned button, int x, int y, unsigned state = 0) {
    XEvent e = pointerEvent(ButtonRelease, x, y, state);
    e.xbutton.button = button;
    send(e, ButtonReleaseMask);
  }
  void moveTo(int x, int y, unsigned state = 0) {
    XEvent e = pointerEvent(MotionNotify, x, y, state);
    send(e, PointerMotionMask);
  }
  void key(KeySym symbol, unsigned state = 0) {
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.display = tool;
    e.xkey.window = host->window();
    e.xkey.root = DefaultRootWindow(tool);
    e.xkey.same_screen = True;
    e.xkey.state = state;
    e.xkey.keycode = XKeysymToKeycode(tool, symbol);
    send(e, KeyPressMask);
  }

  // Lets the server deliver what the tool sent, then has the host handle it in one batch.
  void deliver() {
    XSync(tool, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    host->processEvents();
    host->sync();
  }

  // Handles events until the view asked for has been read and shown.
  bool untilRead() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (host->reading() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      host->processEvents();
    }
    host->sync();
    return !host->reading();
  }

  ChartView view() const { return control::gestureStartView(control); }
  Bitmap painted() { return painter.paint(elementsOf(control)); }
  Bitmap shown() { return testing::screenshot(tool, host->window()); }

  CountingExplorer explorer{control};
  PixelRect surface;
  Time now = 1000;
};

TEST_F(WindowGestures, WheelNotchesZoomAroundTheCursorOnTheAxesTheModifiersChoose) {
  open();
  struct Case {
    unsigned button;
    unsigned state;
    int notches;
    control::ZoomAxes axes;
  };
  const Case cases[] = {{Button4, 0, 5, control::ZoomAxes::X},
                        {Button5, ShiftMask, -2, control::ZoomAxes::Y},
                        {Button4, ControlMask, 3, control::ZoomAxes::Both},
                        {6, 0, 1, control::ZoomAxes::X}};
  for (const Case& c : cases) {
    const ChartView before = view();
    const int calls = explorer.calls;
    const double sx = 90, sy = 60;
    for (int i = 0; i < std::abs(c.notches); ++i) {
      press(c.button, wx(sx), wy(sy), c.state);
      release(c.button, wx(sx), wy(sy), c.state);
    }
    deliver();
    // The notches of one batch are one zoom: one redraw, as far as each notch in turn.
    EXPECT_EQ(explorer.calls, calls + 1) << c.button;
    const ChartView expected = control::wheelView(before, c.notches, sx, sy, control::gestureSurface(control), c.axes);
    EXPECT_EQ(view(), expected) << c.button;
    EXPECT_EQ(differingPixels(shown(), painted(), "wheel"), 0) << c.button;
  }
  EXPECT_EQ(errors.str(), "");
}

TEST_F(WindowGestures, DragsPanAndRubberBandsZoomDoubleClicksAndHomeGoBack) {
  open();
  const ChartView start = view();
  const control::GestureSurface gestureSurface = control::gestureSurface(control);
  // A left drag, its motion in one batch: the view moves with the data by the whole drag.
  press(Button1, wx(100), wy(100));
  for (int step = 1; step <= 20; ++step) moveTo(wx(100 + 2 * step), wy(100 + step), Button1Mask);
  release(Button1, wx(140), wy(120), Button1Mask);
  deliver();
  EXPECT_LE(explorer.calls, 2);
  EXPECT_EQ(view(), control::panView(start, 40, 20, gestureSurface));
  EXPECT_EQ(differingPixels(shown(), painted(), "pan"), 0);

  // A right drag draws its band while it lasts and zooms to it when let go.
  const ChartView panned = view();
  press(Button3, wx(50), wy(30));
  moveTo(wx(200), wy(150), Button3Mask);
  deliver();
  EXPECT_EQ(view(), panned) << "the band alone changes no view";
  EXPECT_GT(differingPixels(shown(), painted(), "band-shown"), 0) << "no band";
  release(Button3, wx(200), wy(150), Button3Mask);
  deliver();
  EXPECT_EQ(view(), *control::bandView(panned, 50, 30, 200, 150, gestureSurface));
  EXPECT_EQ(differingPixels(shown(), painted(), "band"), 0);

  // Two clicks in quick succession: the data's extents again.
  press(Button1, wx(60), wy(60));
  release(Button1, wx(60), wy(60), Button1Mask);
  now += 150;
  press(Button1, wx(61), wy(60));
  release(Button1, wx(61), wy(60), Button1Mask);
  deliver();
  EXPECT_FALSE(control.chartSettings().view);
  EXPECT_EQ(view(), (ChartView{start.minX, start.maxX, start.minY, start.maxY}));
  EXPECT_EQ(differingPixels(shown(), painted(), "double-click"), 0);

  key(XK_KP_Add);
  deliver();
  ASSERT_TRUE(control.chartSettings().view);
  key(XK_Home);
  deliver();
  EXPECT_FALSE(control.chartSettings().view);
}

TEST_F(WindowGestures, KeysZoomAndPanAsTheSharedStepsSay) {
  open();
  const control::GestureSurface gestureSurface = control::gestureSurface(control);
  const std::pair<KeySym, control::ViewKey> keys[] = {
      {XK_KP_Add, control::ViewKey::ZoomIn}, {XK_equal, control::ViewKey::ZoomIn},
      {XK_minus, control::ViewKey::ZoomOut}, {XK_Left, control::ViewKey::Left},
      {XK_Right, control::ViewKey::Right},   {XK_Up, control::ViewKey::Up},
      {XK_Down, control::ViewKey::Down}};
  for (const auto& [symbol, viewKey] : keys) {
    const ChartView expected = control::keyView(view(), viewKey, gestureSurface);
    key(symbol);
    deliver();
    EXPECT_EQ(view(), expected) << XKeysymToString(symbol);
  }
  EXPECT_EQ(differingPixels(shown(), painted(), "keys"), 0);
  EXPECT_FALSE(host->closed());
}

TEST_F(WindowGestures, HoverDrawsTheCrosshairAndReadsOutTheNearestPoint) {
  open();
  // The point x = 10 (index 20), where the view places it, and a cursor a few pixels off.
  const platform::Variant nearest = control.getNearestPoint(control::gestureSurface(control).pixelWidth / 2, 0);
  ASSERT_FALSE(nearest.isEmpty());
  ASSERT_EQ(platform::toDoubleArray(nearest)->elements()[0], 10);
  const control::SurfacePlace point = control::placeOnSurface(view(), control::gestureSurface(control), 10, 13);
  const int cx = wx(point.px) + 3, cy = wy(point.py) + 2;
  moveTo(cx, cy);
  deliver();
  Bitmap expected = painted();
  ChartOverlay overlay;
  overlay.crosshair = ChartOverlay::Place{cx, cy};
  overlay.point = ChartOverlay::Place{surface.left + static_cast<int>(std::lround(point.px)),
                                      surface.top + static_cast<int>(std::lround(point.py))};
  overlay.readout = u"x = 10  y = 13";
  TextPainter text;
  drawOverlay(expected, surface, overlay, text);
  EXPECT_EQ(differingPixels(shown(), expected, "hover"), 0);
  EXPECT_EQ(explorer.calls, 0);

  // Leaving the window takes the overlay away.
  XEvent leave{};
  leave.xcrossing.type = LeaveNotify;
  leave.xcrossing.window = host->window();
  send(leave, LeaveWindowMask);
  deliver();
  EXPECT_EQ(differingPixels(shown(), painted(), "left"), 0);
}

TEST_F(WindowGestures, AFailedViewShowsInTheStatusLineAndKeepsTheChart) {
  open();
  const ChartView before = view();
  explorer.failWith = platform::ErrorNumber::Overflow;
  key(XK_KP_Add);
  deliver();
  EXPECT_EQ(view(), before);
  EXPECT_EQ(errors.str(), "error 6: the view cannot be drawn\n");
  const Bitmap shot = shown();
  int reddish = 0;
  for (int y = surface.top + surface.height / 2; y < surface.bottom(); ++y)
    for (int x = surface.left; x < surface.right(); ++x) {
      const platform::Rgb c = shot.pixel(x, y);
      reddish += c.red > 150 && c.green < 90 && c.blue < 90;
    }
  EXPECT_GT(reddish, 10) << "no status line";
  // The next gesture that draws takes the status line away.
  explorer.failWith.reset();
  key(XK_KP_Add);
  deliver();
  EXPECT_NE(view(), before);
  EXPECT_EQ(differingPixels(shown(), painted(), "status-gone"), 0);
}

TEST_F(WindowGestures, AChartWithNothingDrawnIgnoresTheGestures) {
  control.clearSeries();
  open();
  key(XK_KP_Add);
  press(Button4, wx(10), wy(10));
  deliver();
  EXPECT_EQ(explorer.calls, 0);
  EXPECT_FALSE(control.chartSettings().view);
}

TEST_F(WindowGestures, ANewerViewCancelsTheOlderReadAndTheLastPictureStaysUntilItIsRead) {
  std::vector<double> xs, ys;
  for (int i = 0; i <= 400; ++i) {
    xs.push_back(i * 0.05);
    ys.push_back(std::sin(i * 0.1) * 8);
  }
  TableReading table(control, xs, ys);
  ReadingExplorer reading(table);
  control.drawLinear(testing::pointTable(xs, ys), 1);
  open(&reading);
  const ChartView start = view();
  const control::GestureSurface gestureSurface = control::gestureSurface(control);
  const Bitmap before = shown();

  key(XK_KP_Add);
  deliver();
  table.waitForReads(1);
  // The read is held: the chart is as it was, and the window shows its picture scaled.
  EXPECT_EQ(view(), start);
  EXPECT_GT(differingPixels(shown(), before, "ignored"), 0) << "no scaled picture while reading";
  key(XK_Right);
  deliver();
  table.waitForReads(2);
  EXPECT_EQ(table.cancels, 1);
  table.openGate();
  ASSERT_TRUE(untilRead());
  // Only the newest view was drawn, and it went on from the view asked for before it.
  EXPECT_EQ(table.shows, 1);
  const ChartView expected = control::keyView(control::keyView(start, control::ViewKey::ZoomIn, gestureSurface),
                                              control::ViewKey::Right, gestureSurface);
  EXPECT_EQ(view(), expected);
  EXPECT_EQ(differingPixels(shown(), painted(), "read"), 0);
  EXPECT_EQ(errors.str(), "");
}

// The rows of a view were read for the surface's pixel columns: a new width reads the view
// again for its own, and without a view nothing is read.
TEST_F(WindowGestures, AResizedWindowReadsItsViewAgainForTheNewWidth) {
  std::vector<double> xs, ys;
  for (int i = 0; i <= 400; ++i) {
    xs.push_back(i * 0.05);
    ys.push_back(std::sin(i * 0.1) * 8);
  }
  TableReading table(control, xs, ys);
  ReadingExplorer reading(table);
  control.drawLinear(testing::pointTable(xs, ys), 1);
  open(&reading);
  table.openGate();
  const int32_t width = surface.width;
  XResizeWindow(tool, host->window(), 600, 400);
  deliver();
  ASSERT_TRUE(untilRead());
  EXPECT_EQ(table.started, 0) << "a chart without a view has no view to read";

  key(XK_KP_Add);
  deliver();
  ASSERT_TRUE(untilRead());
  ASSERT_EQ(table.started, 1);
  const ChartView zoomed = view();
  XResizeWindow(tool, host->window(), 700, 400);
  deliver();
  ASSERT_TRUE(untilRead());
  EXPECT_EQ(table.started, 2);
  const PixelRect resized = placeElements(elementsOf(control)).grafico;
  EXPECT_NE(resized.width, width);
  EXPECT_EQ(table.lastWidth, resized.width);
  EXPECT_EQ(view(), zoomed);
  EXPECT_EQ(table.shows, 2);
  EXPECT_EQ(differingPixels(shown(), painted(), "resized-read"), 0);

  // A height alone keeps the columns.
  XResizeWindow(tool, host->window(), 700, 300);
  deliver();
  ASSERT_TRUE(untilRead());
  EXPECT_EQ(table.started, 2);
  EXPECT_EQ(errors.str(), "");
}

TEST_F(WindowGestures, AFailedReadKeepsThePictureSaysSoAndTheNextViewReadsAgain) {
  std::vector<double> xs{0, 1, 2, 3, 4, 5}, ys{1, 3, 2, 5, 4, 6};
  TableReading table(control, xs, ys);
  ReadingExplorer reading(table);
  control.drawLinear(testing::pointTable(xs, ys), 1);
  open(&reading);
  const ChartView start = view();
  const Bitmap before = painted();
  table.failNext = true;
  table.openGate();
  key(XK_KP_Add);
  deliver();
  ASSERT_TRUE(untilRead());
  EXPECT_EQ(view(), start);
  EXPECT_EQ(errors.str(), "error 75: the server closed the connection\n");
  // The last picture, with the status line over its bottom edge.
  const Bitmap shot = shown();
  int64_t outsideStatus = 0;
  for (int32_t y = 0; y < surface.top + surface.height / 2; ++y)
    for (int32_t x = 0; x < shot.width(); ++x) outsideStatus += shot.pixel(x, y) != before.pixel(x, y);
  EXPECT_EQ(outsideStatus, 0);
  EXPECT_GT(differingPixels(shot, before, "ignored"), 0) << "no status line";

  key(XK_KP_Add);
  deliver();
  ASSERT_TRUE(untilRead());
  EXPECT_EQ(table.shows, 1);
  EXPECT_NE(view(), start);
  EXPECT_EQ(differingPixels(shown(), painted(), "read-again"), 0);
}

void pressKey(Display* display, Window window, KeySym symbol) {
  XEvent press{};
  press.xkey.type = KeyPress;
  press.xkey.window = window;
  press.xkey.root = DefaultRootWindow(display);
  press.xkey.same_screen = True;
  press.xkey.keycode = XKeysymToKeycode(display, symbol);
  XSendEvent(display, window, False, KeyPressMask, &press);
  XSync(display, False);
}

// The curvetta program with `arguments`, its output thrown away, shown on `display` (none:
// no display); returns its process.
pid_t startCurvetta(const std::vector<std::string>& arguments, const std::string& display = {}) {
  const std::string program = std::string(TESSIL_BINARY_DIR) + "/bin/curvetta";
  std::vector<char*> argv{const_cast<char*>("curvetta")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

int finished(pid_t pid) {
  int status = -1;
  ::waitpid(pid, &status, 0);
  return status;
}

// "XMIN,XMAX,YMIN,YMAX" to the last digit, for --view.
std::string viewArgument(const ChartView& view) {
  char bounds[160];
  std::snprintf(bounds, sizeof bounds, "%.17g,%.17g,%.17g,%.17g", view.minX, view.maxX, view.minY, view.maxY);
  return bounds;
}

// The window's picture once it shows `expected`, or after ten seconds the last one seen: a
// window shown by another process draws when that process gets to it.
Bitmap screenshotShowing(Display* tool, Window window, const Bitmap& expected) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  Bitmap shot = testing::screenshot(tool, window);
  while (differingPixels(shot, expected, "ignored") != 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    shot = testing::screenshot(tool, window);
  }
  return shot;
}

// The view the + key leads to from `start` on the control's design size.
ChartView zoomedByKey(const ChartView& start) {
  control::Curvetta sized;
  sized.resize(6495, 4710);
  const control::GestureSurface plot{static_cast<double>(sized.grafico().image().width()),
                                     static_cast<double>(sized.grafico().image().height())};
  return control::keyView(start, control::ViewKey::ZoomIn, plot);
}

// The run `shownRun` shows its window `title`: once the window shows the picture in the file
// `drawn` (the key goes to a window that has drawn, not to one still drawing), the keypad's +
// brings it to the picture in `zoomedTo`; then the run is closed as its user closes it and
// ends well. On a difference the pictures go to test-output/ as `name`-drawn, -zoomed.
void expectKeyZoomsShownRun(Display* tool, pid_t shownRun, const std::string& title, const std::string& drawn,
                            const std::string& zoomedTo, const std::string& name) {
  const Window window = testing::findWindow(tool, title);
  ASSERT_NE(window, Window{0});
  EXPECT_EQ(differingPixels(screenshotShowing(tool, window, testing::readBitmapFile(drawn)),
                            testing::readBitmapFile(drawn), name + "-drawn"),
            0);
  pressKey(tool, window, XK_KP_Add);
  const Bitmap zoomed = screenshotShowing(tool, window, testing::readBitmapFile(zoomedTo));
  testing::requestClose(tool, window);
  EXPECT_EQ(finished(shownRun), 0);
  EXPECT_EQ(differingPixels(zoomed, testing::readBitmapFile(zoomedTo), name + "-zoomed"), 0);
}

TEST_F(WindowGestures, CurvettaShowZoomsFromTheKeyboardToThePictureViewDraws) {
  testing::TemporaryFolder folder;
  const std::string csv = folder.file("points.csv");
  std::ofstream(csv) << "x,y\n0,1\n2,4\n4,-3\n6,8\n8,2\n10,5\n";
  // The table as drawn, and the extents as drawn (the headroom on top) zoomed as the + key zooms.
  const std::string drawn = folder.file("drawn.png"), snapshot = folder.file("view.png");
  ASSERT_EQ(finished(startCurvetta({"table", csv, "--snapshot", drawn})), 0);
  ASSERT_EQ(finished(startCurvetta(
                {"table", csv, "--view", viewArgument(zoomedByKey({0, 10, -3, 18})), "--snapshot", snapshot})),
            0);

  const pid_t shownRun = startCurvetta({"table", csv, "--show", "--close-after-ms", "20000"}, server_->display());
  expectKeyZoomsShownRun(tool, shownRun, "Curvetta - table", drawn, snapshot, "curvetta-show");
}

TEST_F(WindowGestures, CurvettaRunShowZoomsTheScriptsControlFromTheKeyboard) {
  testing::TemporaryFolder folder;
  const std::string table = "drawLinear [[0,1,2,3,4,5],[2,3.5,3,6,5.5,8]] 0\n";
  // The script's drawing, and its own setView of the view the + key leads to from the
  // extents drawn.
  const ChartView view = zoomedByKey({0, 5, 2, 18});
  std::string setViewArguments = viewArgument(view);
  std::replace(setViewArguments.begin(), setViewArguments.end(), ',', ' ');
  const std::string drawn = folder.file("drawn.png"), drawnScript = folder.file("drawn.script");
  std::ofstream(drawnScript) << "resize 6495 4710\nshow\n" << table << "snapshot \"" << drawn << "\"\n";
  ASSERT_EQ(finished(startCurvetta({"run", drawnScript})), 0);
  const std::string snapshot = folder.file("view.png"), viewScript = folder.file("view.script");
  std::ofstream(viewScript) << "resize 6495 4710\nshow\n"
                            << table << "setView " << setViewArguments << "\nsnapshot \"" << snapshot << "\"\n";
  ASSERT_EQ(finished(startCurvetta({"run", viewScript})), 0);

  const std::string shownScript = folder.file("shown.script");
  std::ofstream(shownScript) << "resize 6495 4710\nshow\n" << table;
  const pid_t shownRun = startCurvetta({"run", "--show", "--close-after-ms", "20000", shownScript}, server_->display());
  expectKeyZoomsShownRun(tool, shownRun, "Curvetta - " + shownScript, drawn, snapshot, "curvetta-run-show");
}

// `curvetta query` with `source` (its option and location) and `sql` over 20,000 rows of
// x = 1000 i, y = 7919 i mod 101, zoomed by the + key in its window, against the same query
// drawn with --view for that view; then Home, against the query drawn without a view.
void expectReducedZoomAsViewDraws(Display* tool, const std::string& display, const std::vector<std::string>& source,
                                  const std::string& sql, testing::TemporaryFolder& folder) {
  std::vector<std::string> query{"query"};
  query.insert(query.end(), source.begin(), source.end());
  query.insert(query.end(), {"--sql", sql});
  const auto with = [&](std::initializer_list<std::string> more) {
    std::vector<std::string> arguments = query;
    arguments.insert(arguments.end(), more);
    return arguments;
  };
  const pid_t shownRun = startCurvetta(with({"--reduce", "--show", "--close-after-ms", "20000"}), display);
  const Window window = testing::findWindow(tool, "Curvetta - query");
  ASSERT_NE(window, Window{0});

  // The view the + key leads to from the data's extents, read for it as --view reads it;
  // and its plot surface the very one every row draws, unreduced, in that view.
  const std::string view = viewArgument(zoomedByKey({0, 19999, 0, 110}));
  const std::string snapshot = folder.file("view.png");
  const std::string reduced = folder.file("reduced.bmp"), everyRow = folder.file("every-row.bmp");
  ASSERT_EQ(finished(startCurvetta(with({"--reduce", "--view", view, "--snapshot", snapshot, "-o", reduced}))), 0);
  ASSERT_EQ(finished(startCurvetta(with({"--view", view, "-o", everyRow}))), 0);
  EXPECT_EQ(differingPixels(testing::readBitmapFile(reduced), testing::readBitmapFile(everyRow), "query-reduce-view"),
            0);
  const Bitmap expected = testing::readBitmapFile(snapshot);
  ASSERT_GT(expected.width(), 0);
  // The key goes to a window that has drawn the query, not to one still reading it.
  const std::string drawn = folder.file("drawn.png");
  ASSERT_EQ(finished(startCurvetta(with({"--reduce", "--snapshot", drawn}))), 0);
  EXPECT_EQ(differingPixels(screenshotShowing(tool, window, testing::readBitmapFile(drawn)),
                            testing::readBitmapFile(drawn), "curvetta-query-reduce-show-drawn"),
            0);
  pressKey(tool, window, XK_KP_Add);
  // The scaled picture shows first, then the one read for the view.
  Bitmap zoomed;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    zoomed = testing::screenshot(tool, window);
  } while (differingPixels(zoomed, expected, "ignored") != 0 && Clock::now() < deadline);
  EXPECT_EQ(differingPixels(zoomed, expected, "curvetta-query-reduce-show-zoomed"), 0);
  // Home reads the whole query again and draws it as it was first drawn, not as a view of
  // its extents.
  pressKey(tool, window, XK_Home);
  const Bitmap home = screenshotShowing(tool, window, testing::readBitmapFile(drawn));
  testing::requestClose(tool, window);
  EXPECT_EQ(finished(shownRun), 0);
  EXPECT_EQ(differingPixels(home, testing::readBitmapFile(drawn), "curvetta-query-reduce-show-home"), 0);
}

TEST_F(WindowGestures, AReducedQueryIsReadAgainForTheViewTheWindowZoomsTo) {
  testing::TemporaryFolder folder;
  const std::string database = folder.file("readings.db");
  testing::runSqliteScript(database,
                           "CREATE TABLE t(x, y);"
                           "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 19999)"
                           "INSERT INTO t SELECT i * 1000, (i * 7919) % 101 FROM c;");
  expectReducedZoomAsViewDraws(tool, server_->display(), {"--sqlite", database}, "SELECT x, y FROM t ORDER BY x",
                               folder);
}

// The query waits as long as the table `pause` says: at once while it is drawn, for minutes
// once Home reads it. The window goes on handling its events meanwhile, and the newer view
// the + key asks for cancels the whole read, else its picture would never come.
TEST_F(WindowGestures, ASlowHomeReadLeavesTheWindowAnsweringAndANewerViewCancelsIt) {
  testing::TemporaryFolder folder;
  const std::string database = folder.file("readings.db");
  testing::runSqliteScript(database,
                           "PRAGMA journal_mode = WAL; CREATE TABLE pause(n); INSERT INTO pause VALUES (1);"
                           "CREATE TABLE t(x, y);"
                           "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 19999)"
                           "INSERT INTO t SELECT i * 1000, (i * 7919) % 101 FROM c;");
  const std::string sql =
      "SELECT x, y FROM t WHERE (WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c"
      " WHERE i < (SELECT n FROM pause)) SELECT count(*) FROM c) > 0 ORDER BY x";
  const std::vector<std::string> query{"query", "--sqlite", database, "--sql", sql, "--reduce"};
  const auto with = [&](std::initializer_list<std::string> more) {
    std::vector<std::string> arguments = query;
    arguments.insert(arguments.end(), more);
    return arguments;
  };
  const std::string drawn = folder.file("drawn.png"), zoomedTo = folder.file("view.png");
  ASSERT_EQ(finished(startCurvetta(with({"--snapshot", drawn}))), 0);
  ASSERT_EQ(
      finished(startCurvetta(with({"--view", viewArgument(zoomedByKey({0, 19999, 0, 110})), "--snapshot", zoomedTo}))),
      0);
  const pid_t shownRun = startCurvetta(with({"--show", "--close-after-ms", "30000"}), server_->display());
  const Window window = testing::findWindow(tool, "Curvetta - query");
  ASSERT_NE(window, Window{0});
  const Bitmap first = testing::readBitmapFile(drawn);
  ASSERT_EQ(differingPixels(screenshotShowing(tool, window, first), first, "slow-home-drawn"), 0);

  testing::runSqliteScript(database, "UPDATE pause SET n = 1000000000;");
  pressKey(tool, window, XK_Home);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Reading: the last picture stays, and the window still answers the server.
  EXPECT_EQ(::waitpid(shownRun, nullptr, WNOHANG), 0);
  EXPECT_EQ(differingPixels(testing::screenshot(tool, window), first, "slow-home-reading"), 0);
  testing::runSqliteScript(database, "UPDATE pause SET n = 1;");
  pressKey(tool, window, XK_KP_Add);
  const Bitmap expected = testing::readBitmapFile(zoomedTo);
  const Bitmap zoomed = screenshotShowing(tool, window, expected);
  testing::requestClose(tool, window);
  EXPECT_EQ(finished(shownRun), 0);
  EXPECT_EQ(differingPixels(zoomed, expected, "slow-home-zoomed"), 0);
}

TEST_F(WindowGestures, AReducedPostgresQueryIsReadAgainForTheViewTheWindowZoomsTo) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL server for the tests (scripts/with-postgres starts one)";
  testing::PostgresSession session(*server);
  session.run(
      "CREATE TABLE t(x double precision, y double precision);"
      "INSERT INTO t SELECT i * 1000, (i * 7919) % 101 FROM generate_series(0, 19999) AS i;");
  testing::TemporaryFolder folder;
  expectReducedZoomAsViewDraws(tool, server_->display(), {"--postgresql", *server},
                               "SELECT x, y FROM " + session.schema() + ".t ORDER BY x", folder);
}

}  // namespace
}  // namespace tessil::host
