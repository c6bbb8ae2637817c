// What showing a draw as it grows costs: drawLinear in a shown ChartWidget (Qt's offscreen
// platform) against the same chart with no view; and the frames of exploring a drawn chart,
// as the widget's own frame clock times them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "tessil/chart.h"
#include "tessil/qt/chart_widget.h"

namespace {

const tessil::Library kLibrary{TESSIL_LIBRARY_FILE};

void table(int64_t count, std::vector<double>& x, std::vector<double>& y) {
  for (int64_t i = 0; i < count; ++i) {
    x.push_back(static_cast<double>(i));
    y.push_back(std::sin(static_cast<double>(i) * 0.01));
  }
}

void DrawWithoutView(benchmark::State& state) {
  tessil::Chart chart{kLibrary};
  chart.resizePixels(640, 420);
  std::vector<double> x, y;
  table(state.range(0), x, y);
  for (auto _ : state) chart.drawLinear(x, y);
}
BENCHMARK(DrawWithoutView)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The draw and the event loop's paint after it, as a user sees the whole picture.
void DrawInAShownWidget(benchmark::State& state) {
  tessil::ChartWidget widget(kLibrary);
  widget.resize(640, 420);
  widget.show();
  QCoreApplication::processEvents();
  std::vector<double> x, y;
  table(state.range(0), x, y);
  for (auto _ : state) {
    widget.chart().drawLinear(x, y);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(DrawInAShownWidget)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The widget's frames while a key zooms a chart of kept points in and out: the key's event
// with the redraw it causes, then the paint. The time is the longest of the two frames.
void KeyZoomFrames(benchmark::State& state) {
  tessil::ChartWidget widget(kLibrary);
  widget.resize(640, 420);
  widget.show();
  std::vector<double> x, y;
  table(state.range(0), x, y);
  widget.chart().addSeries(x, y, "seno");
  QCoreApplication::processEvents();
  const int slowBefore = widget.slowFrames();
  bool closer = true;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, closer ? Qt::Key_Plus : Qt::Key_Minus, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    const double event = widget.lastFrameMilliseconds();
    widget.repaint();
    state.SetIterationTime(std::max(event, widget.lastFrameMilliseconds()) / 1000);
    closer = !closer;
  }
  state.counters["frames_over_16ms"] = widget.slowFrames() - slowBefore;
}
BENCHMARK(KeyZoomFrames)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

// The widget's frames while the pointer hovers over a chart of kept points: the move, with
// its nearest point, then the paint of the crosshair and label over the kept picture.
void HoverFrames(benchmark::State& state) {
  tessil::ChartWidget widget(kLibrary);
  widget.resize(640, 420);
  widget.show();
  std::vector<double> x, y;
  table(state.range(0), x, y);
  widget.chart().addSeries(x, y, "seno");
  QCoreApplication::processEvents();
  const tessil::PixelRect area = widget.chart().plotArea();
  const int slowBefore = widget.slowFrames();
  int step = 0;
  for (auto _ : state) {
    const QPointF at(area.left + (step * 7) % area.width, area.top + (step * 3) % area.height);
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    const double event = widget.lastFrameMilliseconds();
    widget.repaint();
    state.SetIterationTime(std::max(event, widget.lastFrameMilliseconds()) / 1000);
    ++step;
  }
  state.counters["frames_over_16ms"] = widget.slowFrames() - slowBefore;
}
BENCHMARK(HoverFrames)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
