// What showing a draw as it grows costs: drawLinear in a shown ChartWidget (Qt's offscreen
// platform) against the same chart with no view.
#include <benchmark/benchmark.h>

#include <QApplication>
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
