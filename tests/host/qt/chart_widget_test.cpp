// The Qt widget on a real platform plugin: sizes, repaints during a draw, the picture shown.
#include "tessil/qt/chart_widget.h"

#include <QPaintEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

const tessil::Library kLibrary{TESSIL_LIBRARY_FILE};

// The paint events a widget receives, with their regions.
struct PaintRecorder final : QObject {
  std::vector<QRect> painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(event)->rect());
    return false;
  }
};

struct DecodedPng {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

DecodedPng readPng(const QString& path) {
  DecodedPng png;
  int channels = 0;
  unsigned char* data = stbi_load(path.toLocal8Bit().constData(), &png.width, &png.height, &channels, 3);
  if (data == nullptr) return {};
  png.rgb.assign(data, data + static_cast<std::size_t>(png.width) * png.height * 3);
  stbi_image_free(data);
  return png;
}

std::vector<double> sine(int count, std::vector<double>& x) {
  std::vector<double> y;
  for (int i = 0; i < count; ++i) {
    x.push_back(i * 0.05);
    y.push_back(std::sin(i * 0.05));
  }
  return y;
}

}  // namespace

class ChartWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void resizingTheWidgetRunsTheControlsLayout() {
    tessil::ChartWidget widget(kLibrary);
    QCOMPARE(widget.size(), QSize(433, 314));
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.resize(640, 480);
    QCoreApplication::processEvents();
    QCOMPARE(widget.chart().bounds(), (tessil::PixelRect{0, 0, 640, 480}));
    // The plot surface grew with it.
    QTemporaryDir folder;
    const QString graph = folder.filePath("graph.bmp");
    widget.chart().saveGraph(graph.toStdString());
    const QImage bitmap(graph);
    QVERIFY(bitmap.width() > 368 + 150);
    QVERIFY(bitmap.height() > 220 + 100);
  }

  void aDrawRepaintsTheRegionsItChanges() {
    tessil::ChartWidget widget(kLibrary);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    widget.installEventFilter(&recorder);
    std::vector<double> x;
    const std::vector<double> y = sine(4000, x);
    widget.chart().drawLinear(x, y);
    // Painted while the draw ran, without the event loop: parts of the plot surface only.
    QVERIFY(!recorder.painted.empty());
    for (const QRect& r : recorder.painted) {
      QVERIFY(r.width() < widget.width() / 2 + 200);
      QVERIFY(r.left() > 0 && r.top() > 0 && r.bottom() < widget.height() - 1);
    }
    // The rest, and the labels the draw wrote, follow once the event loop runs.
    recorder.painted.clear();
    QCoreApplication::processEvents();
    QVERIFY(!recorder.painted.empty());
  }

  void whatTheWidgetShowsIsTheControlsOwnPicture() {
    tessil::ChartWidget widget(kLibrary);
    widget.resize(500, 320);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.chart().setTitle("Lecturas");
    widget.chart().setGraphForeColor(tessil::Color{0, 0, 128});
    std::vector<double> x;
    const std::vector<double> y = sine(200, x);
    widget.chart().drawLinear(x, y);
    QCoreApplication::processEvents();

    const QPixmap grabbed = widget.grab();
    const double ratio = grabbed.devicePixelRatio();
    QCOMPARE(ratio, widget.devicePixelRatioF());
    // The test runs at the screen's scale factor it is given.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
      QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // The widget paints at the painter's scale nearest the screen's, as sharp as the screen.
    const int scale = std::max(1, static_cast<int>(std::ceil(ratio)));

    QTemporaryDir folder;
    const QString path = folder.filePath("control.png");
    widget.chart().savePng(path.toStdString(), scale);
    const DecodedPng png = readPng(path);
    QCOMPARE(png.width, 500 * scale);
    QCOMPARE(png.height, 320 * scale);

    const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(std::lround(500 * ratio), std::lround(320 * ratio)));
    int differing = 0;
    for (int y0 = 0; y0 < shown.height(); ++y0)
      for (int x0 = 0; x0 < shown.width(); ++x0) {
        // Each device pixel shows the picture's pixel under it.
        const int px = std::min(500 * scale - 1, static_cast<int>(x0 * scale / ratio));
        const int py = std::min(320 * scale - 1, static_cast<int>(y0 * scale / ratio));
        const unsigned char* expected = &png.rgb[(static_cast<std::size_t>(py) * 500 * scale + px) * 3];
        const QRgb actual = shown.pixel(x0, y0);
        differing += qRed(actual) != expected[0] || qGreen(actual) != expected[1] || qBlue(actual) != expected[2];
      }
    QCOMPARE(differing, 0);
  }

  // The chart of several series through chart(): the legend, over the curves, shows each
  // series' colour in the widget as in the picture.
  void severalSeriesWithALegendShowThroughChart() {
    tessil::ChartWidget widget(kLibrary);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    tessil::Chart& chart = widget.chart();
    chart.setGraphBackColor(tessil::Color{255, 255, 255});
    chart.setTickStyle(tessil::TickStyle::Round);
    chart.setShowLegend(true);
    chart.setXAxisTitle("x");
    std::vector<double> x;
    const std::vector<double> y = sine(200, x);
    std::vector<double> shifted;
    for (const double v : y) shifted.push_back(v + 3);
    chart.addSeries(x, y, "seno");
    chart.addSeries(x, shifted, "desplazado");
    QCOMPARE(chart.seriesCount(), 2);
    QCoreApplication::processEvents();
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The second series in the palette's first colour: its curve and its legend sample.
    int blue = 0;
    for (int y0 = 0; y0 < shown.height(); ++y0)
      for (int x0 = 0; x0 < shown.width(); ++x0) blue += shown.pixel(x0, y0) == qRgb(0x00, 0x72, 0xB2);
    QVERIFY2(blue > 18 * 2, qPrintable(QString::number(blue)));
  }
};

QTEST_MAIN(ChartWidgetTest)
#include "chart_widget_test.moc"
