// Drawing 32,767 points in a window under Xvfb, a push after every segment, against the
// same draw with no window at all; and a zoom by the wheel, from the X events to the new
// picture on the server's screen, for one notch and for a flood of a thousand; and the hover,
// from a motion to the crosshair on screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "control/gesture_views.h"
#include "host/hosting/chart_explorer.h"
#include "host/hosting/picture_elements.h"
#include "host/window/window_host.h"
#include "painting/element_places.h"
#include "platform/runtime/runtime_error.h"
#include "plot/renderer_mapping.h"
#include "tests/support/nearest_point.h"
#include "tests/support/xvfb_server.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/x11_pointer_events.h"

namespace {

using namespace tessil;

constexpr int32_t kPoints = 32767;

platform::DoubleArray readings(int32_t points = kPoints) {
  platform::DoubleArray table({{1, 2}, {1, points}});
  for (int32_t i = 1; i <= points; ++i) {
    table.at({1, i}) = i;
    table.at({2, i}) = 50 * std::sin(i * 0.003) + static_cast<double>((i * 7919) % 23);
  }
  return table;
}

// Through the dispatch interface when the control has drawLinear; otherwise the same
// clear, segments and refreshes on the surface directly, mapped the renderers' way.
void drawTable(control::Curvetta& control, const platform::DoubleArray& table) {
  if (const control::Member* member = control::findMember("drawLinear")) {
    const platform::Variant arguments[] = {platform::Variant::array(std::make_shared<platform::DoubleArray>(table)),
                                           platform::Variant::integer(1)};
    try {
      control::invokeMember(control, member->dispatchId, arguments);
    } catch (const platform::RuntimeError& error) {
      // At exactly 32,767 points the whole curve is drawn before the point counter overflows.
      if (error.number() != static_cast<int32_t>(platform::ErrorNumber::Overflow)) throw;
    }
    return;
  }
  auto& surface = const_cast<platform::PictureBox&>(control.grafico());
  surface.cls();
  surface.setAutoRedraw(true);
  const auto mapping =
      plot::RendererMapping::fromExtents(surface.scaleWidth(), surface.scaleHeight(), 1, kPoints, -50, 82);
  float x0 = static_cast<float>(mapping.mapX(table.at({1, 1})));
  float y0 = static_cast<float>(mapping.mapY(table.at({2, 1})));
  for (int32_t p = 2; p <= kPoints; ++p) {
    const float x = static_cast<float>(mapping.mapX(table.at({1, p})));
    const float y = static_cast<float>(mapping.mapY(table.at({2, p})));
    surface.line(x0, y0, x, y);
    surface.refresh();
    x0 = x, y0 = y;
  }
}

// 368 x 220 pixels of plot surface, as the picture the command-line benchmarks write.
control::Curvetta& sizedControl(control::Curvetta& control) {
  control.resize(368 / 0.85f * 15, 220 / 0.7f * 15);
  control.show();
  return control;
}

void BM_DrawNoWindow(benchmark::State& state) {
  const auto table = readings();
  control::Curvetta control;
  sizedControl(control);
  for (auto _ : state) drawTable(control, table);
  state.counters["segments/s"] = benchmark::Counter(kPoints - 1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(control::findMember("drawLinear") ? "drawLinear" : "surface directly");
}
BENCHMARK(BM_DrawNoWindow)->Unit(benchmark::kMillisecond);

// One private Xvfb for the whole run, stopped when the program ends; none, with `state`
// skipped and told why, where it does not start.
const testing::XvfbServer* xvfb(benchmark::State& state) {
  static std::string whyNot;
  static const std::optional<testing::XvfbServer> server = testing::XvfbServer::start(whyNot);
  if (!server) state.SkipWithError(("no X server to draw in: " + whyNot).c_str());
  return server ? &*server : nullptr;
}

// The view members on the control itself, as the host's explorer calls them by name.
struct ControlExplorer final : host::ChartExplorer {
  explicit ControlExplorer(control::Curvetta& chart) : chart(chart) {}
  void showView(const control::ChartView& v) override { chart.setView(v.minX, v.maxX, v.minY, v.maxY); }
  void showDataExtents() override { chart.autoView(); }
  std::optional<Point> nearestPoint(double px, double py) override { return testing::nearestPointOf(chart, px, py); }
  control::Curvetta& chart;
};

// A control of the benchmarks' size shown in a window on `server`; `explore` draws `table`
// and has the window explore it through the control's own view members, all on screen.
struct ShownControl {
  explicit ShownControl(const testing::XvfbServer& server)
      : window([&] {
          host::WindowOptions options;
          options.display = server.display();
          return options;
        }()) {
    sizedControl(control);
    control.setSurfaceObserver(&window);
    window.attach(control);
  }
  void explore(const platform::DoubleArray& table) {
    drawTable(control, table);
    window.explore(&explorer);
    window.sync();
  }

  control::Curvetta control;
  host::WindowHost window;
  ControlExplorer explorer{control};
};

void BM_DrawInWindow(benchmark::State& state) {
  const testing::XvfbServer* server = xvfb(state);
  if (!server) return;
  const auto table = readings();
  ShownControl shown(*server);
  auto& [control, window, explorer] = shown;
  for (auto _ : state) {
    drawTable(control, table);
    window.sync();  // every pixel on the server's screen before the clock stops
  }
  state.counters["segments/s"] = benchmark::Counter(kPoints - 1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(control::findMember("drawLinear") ? "drawLinear" : "surface directly");
}
BENCHMARK(BM_DrawInWindow)->Unit(benchmark::kMillisecond);

// `notches` wheel notches (an odd number) over the middle of the surface, sent as the
// server sends them (a press and a release each) in one go, back and forth with one more
// away from the user (then towards, the next time): one notch's zoom, however many come.
void BM_WheelZoomInWindow(benchmark::State& state) {
  const testing::XvfbServer* server = xvfb(state);
  if (!server) return;
  const auto notches = static_cast<int>(state.range(0));
  // One point short of the counter's limit, so the drawing keeps its points to zoom into.
  const auto table = readings(kPoints - 1);
  ShownControl shown(*server);
  shown.explore(table);
  auto& [control, window, explorer] = shown;
  if (control.series().empty()) {
    state.SkipWithError("the drawing kept no points");
    return;
  }
  Display* user = XOpenDisplay(server->display().c_str());
  XWindowAttributes attributes{};
  XGetWindowAttributes(user, window.window(), &attributes);
  bool away = true;
  for (auto _ : state) {
    const control::ChartView before = control::gestureStartView(control);
    for (int n = 0; n < notches; ++n)
      for (const int type : {ButtonPress, ButtonRelease}) {
        XEvent event = testing::pointerEvent(user, window.window(), type, attributes.width / 2, attributes.height / 2);
        // A flood goes back and forth, one notch more one way: as far as a single notch.
        event.xbutton.button = (n % 2 == 0) == away ? Button4 : Button5;
        XSendEvent(user, window.window(), False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
      }
    XSync(user, False);
    // Until the view has changed and every pixel of the new picture is on the screen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (control::gestureStartView(control) == before) {
      if (std::chrono::steady_clock::now() > deadline) {
        state.SkipWithError("the window did not zoom");
        break;
      }
      window.processEvents();
    }
    window.sync();
    away = !away;
  }
  XCloseDisplay(user);
  state.SetLabel(std::to_string(kPoints - 1) + " kept points");
}
BENCHMARK(BM_WheelZoomInWindow)->Arg(1)->Arg(1001)->Unit(benchmark::kMillisecond);

// The pointer moved over the surface, back and forth between two columns: the clock runs
// from the motion event until the crosshair shows in its column on the server's screen
// (the nearest of the kept points found and read out, the window painted whole).
void BM_HoverInWindow(benchmark::State& state) {
  const testing::XvfbServer* server = xvfb(state);
  if (!server) return;
  const auto table = readings(kPoints - 1);
  ShownControl shown(*server);
  shown.explore(table);
  auto& [control, window, explorer] = shown;
  Display* user = XOpenDisplay(server->display().c_str());
  const host::PixelRect surface = host::placeElements(host::elementsOf(control)).grafico;
  const int columns[] = {surface.left + surface.width / 3, surface.left + 2 * surface.width / 3};
  const int row = surface.top + surface.height / 2, probe = surface.bottom() - 2;
  int turn = 0;
  const auto crosshairAt = [&](int x) {
    XImage* pixel = XGetImage(user, window.window(), x, probe, 1, 1, AllPlanes, ZPixmap);
    if (pixel == nullptr) return false;
    const unsigned long value = XGetPixel(pixel, 0, 0);
    XDestroyImage(pixel);
    return value == ((0x80ul << 16) | (0x80ul << 8) | 0x80ul);
  };
  for (auto _ : state) {
    const int x = columns[turn];
    turn = 1 - turn;
    XEvent motion = testing::pointerEvent(user, window.window(), MotionNotify, x, row);
    XSendEvent(user, window.window(), False, PointerMotionMask, &motion);
    XSync(user, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      window.processEvents();
      window.sync();
      if (std::chrono::steady_clock::now() > deadline) {
        state.SkipWithError("the crosshair did not show");
        break;
      }
    } while (!crosshairAt(x));
  }
  XCloseDisplay(user);
  state.SetLabel(std::to_string(kPoints - 1) + " kept points");
}
BENCHMARK(BM_HoverInWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
