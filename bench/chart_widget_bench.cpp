// What showing a draw as it grows costs: drawLinear in a shown ChartWidget (Qt's offscreen
// platform) against the same chart with no view; and the frames of exploring a drawn chart,
// as the widget's own frame clock times them, with kept points and with a query read on a
// worker thread for each view.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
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

constexpr int64_t kQueryRows = 1'000'000;

// 10^6 readings, x in thousandths, indexed on x.
const std::string& readings() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "tessil_widget_bench.db").string();
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; CREATE TABLE t (x INTEGER, y REAL); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
    for (int64_t i = 0; i < kQueryRows; ++i) {
      sqlite3_bind_int64(insert, 1, i * 1000);
      sqlite3_bind_double(insert, 2, std::sin(static_cast<double>(i) * 1e-4) * 100 + static_cast<double>(i % 17));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT; CREATE INDEX t_x ON t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
  }();
  return path;
}

// A widget on the reduced query, its view a hundredth of the table's x, panned by the arrow
// keys a tenth of that view to and fro: each step read on a worker thread. The time is from
// the key to the new picture drawn; the frames over 16 ms count every frame of the GUI
// thread meanwhile, the reads' included.
void QueryPanFrames(benchmark::State& state) {
  tessil::ChartWidget widget(kLibrary);
  widget.resize(640, 420);
  widget.show();
  tessil::Chart& chart = widget.chart();
  chart.drawFromRecordset(tessil::SqliteQuery{readings(), "SELECT x, y FROM t", true}, 1);
  const tessil::View whole = chart.view();
  const double width = (whole.maxX - whole.minX) / 100;
  chart.setView({whole.minX + 42 * width, whole.minX + 43 * width, whole.minY, whole.maxY});
  QCoreApplication::processEvents();
  const int slowBefore = widget.slowFrames();
  bool right = true;
  QElapsedTimer clock;
  for (auto _ : state) {
    const tessil::View before = chart.view();
    clock.start();
    QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    while (chart.view().minX == before.minX && clock.elapsed() < 10'000) QCoreApplication::processEvents();
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    right = !right;
  }
  state.counters["frames_over_16ms"] = widget.slowFrames() - slowBefore;
}
BENCHMARK(QueryPanFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

// Home on the reduced query from a view the host set: the whole query read on a worker
// thread and drawn as autoView draws it. The time is from the key to the picture drawn;
// longest_frame_ms is the longest frame of the GUI thread meanwhile, and autoview_ms what
// the chart's own autoView, reading every row on the calling thread, takes for the same.
void QueryHomeFrames(benchmark::State& state) {
  tessil::ChartWidget widget(kLibrary);
  widget.resize(640, 420);
  widget.show();
  tessil::Chart& chart = widget.chart();
  chart.drawFromRecordset(tessil::SqliteQuery{readings(), "SELECT x, y FROM t", true}, 1);
  const tessil::View whole = chart.view();
  const double width = (whole.maxX - whole.minX) / 100;
  const tessil::View zoomed{whole.minX + 42 * width, whole.minX + 43 * width, whole.minY, whole.maxY};
  QCoreApplication::processEvents();
  const int slowBefore = widget.slowFrames();
  double longest = 0, autoView = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    chart.setView(zoomed);
    QCoreApplication::processEvents();
    clock.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    longest = std::max(longest, widget.lastFrameMilliseconds());
    while (chart.view().minX != whole.minX && clock.elapsed() < 10'000) {
      QCoreApplication::processEvents();
      longest = std::max(longest, widget.lastFrameMilliseconds());
    }
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    state.PauseTiming();
    chart.setView(zoomed);
    clock.start();
    chart.autoView();
    autoView = std::max(autoView, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    state.ResumeTiming();
  }
  state.counters["frames_over_16ms"] = widget.slowFrames() - slowBefore;
  state.counters["longest_frame_ms"] = longest;
  state.counters["autoview_ms"] = autoView;
}
BENCHMARK(QueryHomeFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
