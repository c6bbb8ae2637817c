// Drawing 32,767 points in a window under Xvfb, a push after every segment, against the
// same draw with no window at all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <string>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "host/window/window_host.h"
#include "platform/runtime/runtime_error.h"
#include "plot/renderer_mapping.h"
#include "tests/support/xvfb_server.h"

namespace {

using namespace tessil;

constexpr int32_t kPoints = 32767;

platform::DoubleArray readings() {
  platform::DoubleArray table({{1, 2}, {1, kPoints}});
  for (int32_t i = 1; i <= kPoints; ++i) {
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

// One private Xvfb for the whole run, stopped when the program ends.
const std::optional<testing::XvfbServer>& xvfb(std::string& whyNot) {
  static std::string reason;
  static const std::optional<testing::XvfbServer> server = testing::XvfbServer::start(reason);
  whyNot = reason;
  return server;
}

void BM_DrawInWindow(benchmark::State& state) {
  std::string whyNot;
  const auto& server = xvfb(whyNot);
  if (!server) {
    state.SkipWithError(("no X server to draw in: " + whyNot).c_str());
    return;
  }
  const auto table = readings();
  control::Curvetta control;
  sizedControl(control);
  host::WindowOptions options;
  options.display = server->display();
  host::WindowHost window(options);
  control.setSurfaceObserver(&window);
  window.attach(control);
  for (auto _ : state) {
    drawTable(control, table);
    window.sync();  // every pixel on the server's screen before the clock stops
  }
  state.counters["segments/s"] = benchmark::Counter(kPoints - 1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(control::findMember("drawLinear") ? "drawLinear" : "surface directly");
}
BENCHMARK(BM_DrawInWindow)->Unit(benchmark::kMillisecond);

}  // namespace
