// The widget's gestures under QTest: each checks the view it leaves and the picture shown.
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "tessil/qt/chart_widget.h"
#include "tests/host/qt/widget_pixels.h"

namespace {

using tessil::testing::differingPixels;
using tessil::testing::shownBy;

const tessil::Library kLibrary{TESSIL_LIBRARY_FILE};

// A diagonal from (0, 0) to (100, 100), drawn in navy on white, shown through that window.
void drawDiagonal(tessil::Chart& chart) {
  chart.setGraphBackColor(tessil::Color{255, 255, 255});
  chart.setGraphForeColor(tessil::Color{0, 0, 128});
  std::vector<double> x;
  for (int i = 0; i <= 100; ++i) x.push_back(i);
  chart.addSeries(x, x, "recta");
  chart.setView(tessil::View{0, 100, 0, 100});
}

std::unique_ptr<tessil::ChartWidget> shownDiagonal() {
  auto widget = std::make_unique<tessil::ChartWidget>(kLibrary);
  widget->show();
  if (!QTest::qWaitForWindowExposed(widget.get())) return nullptr;
  drawDiagonal(widget->chart());
  QCoreApplication::processEvents();
  return widget;
}

// The painter's scale the widget paints at.
int scaleOf(const QWidget& widget) { return std::max(1, static_cast<int>(std::ceil(widget.devicePixelRatioF()))); }

void compareViews(const tessil::View& actual, const tessil::View& expected) {
  QVERIFY2(
      std::abs(actual.minX - expected.minX) < 1e-9 && std::abs(actual.maxX - expected.maxX) < 1e-9 &&
          std::abs(actual.minY - expected.minY) < 1e-9 && std::abs(actual.maxY - expected.maxY) < 1e-9,
      qPrintable(
          QStringLiteral("view %1..%2 x %3..%4").arg(actual.minX).arg(actual.maxX).arg(actual.minY).arg(actual.maxY)));
}

// The widget shows what its chart paints at the view the gesture left, and no longer the
// picture it showed before the gesture: the chart was drawn again, and the widget repainted.
void compareWithItsView(tessil::ChartWidget& widget, const QImage& before) {
  QCoreApplication::processEvents();
  const QImage shown = shownBy(widget);
  QCOMPARE(differingPixels(shown, widget.chart().paint(scaleOf(widget))), 0);
  QVERIFY(shown != before);
}

// A place of the plot surface (in its pixels from its top-left corner) in the widget.
QPointF onWidget(const tessil::ChartWidget& widget, double x, double y) {
  const tessil::PixelRect area = widget.chart().plotArea();
  return QPointF(area.left + x, area.top + y);
}

void wheel(QWidget& widget, QPointF at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&widget, &event);
}

void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

bool viewMoved(const tessil::ChartWidget& widget, const tessil::View& from) {
  const tessil::View now = widget.chart().view();
  return now.minX != from.minX || now.maxX != from.maxX || now.minY != from.minY || now.maxY != from.maxY;
}

// The most pixels of `color` in one device row of `image`.
int longestRowOf(const QImage& image, QRgb color) {
  int longest = 0;
  for (int y = 0; y < image.height(); ++y) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    longest = std::max(longest, count);
  }
  return longest;
}

int pixelsOf(const QImage& image, QRgb color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
  return count;
}

}  // namespace

class ChartWidgetGesturesTest : public QObject {
  Q_OBJECT

 private slots:
  void theWheelZoomsAroundTheCursorOnTheAxesItsModifiersChoose() {
    struct Case {
      const char* name;
      Qt::KeyboardModifiers modifiers;
      tessil::View expected;
    } cases[] = {
        // One notch closer (1.25) at the surface's top-left corner.
        {"x alone", Qt::NoModifier, {0, 80, 0, 100}},
        {"y with Shift", Qt::ShiftModifier, {0, 100, 20, 100}},
        {"both with Ctrl", Qt::ControlModifier, {0, 80, 20, 100}},
    };
    for (const Case& c : cases) {
      auto widget = shownDiagonal();
      QVERIFY(widget);
      const tessil::View before = widget->chart().view();
      const QImage shownBefore = shownBy(*widget);
      wheel(*widget, onWidget(*widget, 0, 0), 1, c.modifiers);
      QTRY_VERIFY2(viewMoved(*widget, before), c.name);
      compareViews(widget->chart().view(), c.expected);
      compareWithItsView(*widget, shownBefore);
    }
  }

  void aBurstOfWheelTurnsBecomesOneRedraw() {
    auto widget = shownDiagonal();
    QVERIFY(widget);
    int refreshes = 0;
    widget->chart().onRefresh([&](tessil::PixelRect) { ++refreshes; });
    const QPointF centre = onWidget(*widget, 184, 110);
    tessil::View before = widget->chart().view();
    wheel(*widget, centre, 1);
    QTRY_VERIFY(viewMoved(*widget, before));
    const int oneRedraw = refreshes;
    QVERIFY(oneRedraw > 0);

    refreshes = 0;
    before = widget->chart().view();
    for (int i = 0; i < 2000; ++i) wheel(*widget, centre, 1);
    QCOMPARE(refreshes, 0);  // gathered, not yet drawn
    QTRY_VERIFY(viewMoved(*widget, before));
    QCoreApplication::processEvents();
    QCOMPARE(refreshes, oneRedraw);
    // 2000 notches zoom past what doubles tell apart: the view stops, still a window.
    const tessil::View stopped = widget->chart().view();
    QVERIFY(stopped.minX < stopped.maxX);
    QVERIFY(stopped.maxX - stopped.minX < 1e-10);
    QVERIFY(stopped.minX > 49 && stopped.maxX < 51);
    QVERIFY(widget->lastFrameMilliseconds() > 0);
  }

  void draggingPansAndTheRightButtonsBandZoomsToItsRectangle() {
    auto widget = shownDiagonal();
    QVERIFY(widget);
    QImage shownBefore = shownBy(*widget);
    const QPointF from = onWidget(*widget, 100, 100);
    mouse(*widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(*widget, QEvent::MouseMove, from + QPointF(20, 11), Qt::NoButton, Qt::LeftButton);
    mouse(*widget, QEvent::MouseMove, from + QPointF(40, 22), Qt::NoButton, Qt::LeftButton);
    mouse(*widget, QEvent::MouseButtonRelease, from + QPointF(40, 22), Qt::LeftButton, Qt::NoButton);
    // The data followed the pointer right and down: the view went left and up.
    compareViews(widget->chart().view(), tessil::View{-4000.0 / 368, 100 - 4000.0 / 368, 10, 110});
    compareWithItsView(*widget, shownBefore);

    widget->chart().setView(tessil::View{0, 100, 0, 100});
    QCoreApplication::processEvents();
    shownBefore = shownBy(*widget);
    const QPointF corner = onWidget(*widget, 92, 55);
    const QPointF opposite = onWidget(*widget, 276, 165);
    mouse(*widget, QEvent::MouseButtonPress, corner, Qt::RightButton, Qt::RightButton);
    mouse(*widget, QEvent::MouseMove, opposite, Qt::NoButton, Qt::RightButton);
    QCoreApplication::processEvents();
    // The band shows while the button is held, and the view waits for its release.
    QVERIFY(pixelsOf(shownBy(*widget), qRgb(0, 90, 200)) > 100);
    compareViews(widget->chart().view(), tessil::View{0, 100, 0, 100});
    mouse(*widget, QEvent::MouseButtonRelease, opposite, Qt::RightButton, Qt::NoButton);
    compareViews(widget->chart().view(), tessil::View{25, 75, 25, 75});
    compareWithItsView(*widget, shownBefore);

    // A band of a pixel or two is a click: nothing is zoomed.
    mouse(*widget, QEvent::MouseButtonPress, corner, Qt::RightButton, Qt::RightButton);
    mouse(*widget, QEvent::MouseButtonRelease, corner + QPointF(2, 40), Qt::RightButton, Qt::NoButton);
    compareViews(widget->chart().view(), tessil::View{25, 75, 25, 75});
  }

  void aDoubleClickShowsTheDataAgain() {
    auto widget = shownDiagonal();
    QVERIFY(widget);
    const QImage shownBefore = shownBy(*widget);
    QTest::mouseDClick(widget.get(), Qt::LeftButton, Qt::NoModifier, onWidget(*widget, 50, 50).toPoint());
    // The data's extents, with the headroom above the largest y.
    compareViews(widget->chart().view(), tessil::View{0, 100, 0, 110});
    compareWithItsView(*widget, shownBefore);
  }

  void theKeysZoomAndPan() {
    struct Case {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      tessil::View expected;
    } cases[] = {
        // + and - zoom both axes by 1.5 around the centre, whatever the modifiers (Shift
        // is how many keyboards type +); the arrows move a tenth of the surface.
        {Qt::Key_Plus, Qt::NoModifier, {50 - 100 / 3.0, 50 + 100 / 3.0, 50 - 100 / 3.0, 50 + 100 / 3.0}},
        {Qt::Key_Plus, Qt::ShiftModifier, {50 - 100 / 3.0, 50 + 100 / 3.0, 50 - 100 / 3.0, 50 + 100 / 3.0}},
        {Qt::Key_Equal, Qt::NoModifier, {50 - 100 / 3.0, 50 + 100 / 3.0, 50 - 100 / 3.0, 50 + 100 / 3.0}},
        {Qt::Key_Minus, Qt::NoModifier, {-25, 125, -25, 125}},
        {Qt::Key_Left, Qt::NoModifier, {-10, 90, 0, 100}},
        {Qt::Key_Right, Qt::NoModifier, {10, 110, 0, 100}},
        {Qt::Key_Up, Qt::NoModifier, {0, 100, 10, 110}},
        {Qt::Key_Down, Qt::NoModifier, {0, 100, -10, 90}},
        {Qt::Key_Home, Qt::NoModifier, {0, 100, 0, 110}},
    };
    auto widget = shownDiagonal();
    QVERIFY(widget);
    for (const Case& c : cases) {
      widget->chart().setView(tessil::View{0, 100, 0, 100});
      QCoreApplication::processEvents();
      const QImage shownBefore = shownBy(*widget);
      QTest::keyClick(widget.get(), c.key, c.modifiers);
      compareViews(widget->chart().view(), c.expected);
      compareWithItsView(*widget, shownBefore);
    }
  }

  void hoveringDrawsACrosshairAndLabelsTheNearestPoint() {
    auto widget = shownDiagonal();
    QVERIFY(widget);
    const tessil::Image plain = widget->chart().paint(scaleOf(*widget));
    // Near the point (50, 50), which lies at the surface's centre (184, 110).
    mouse(*widget, QEvent::MouseMove, onWidget(*widget, 185, 109), Qt::NoButton, Qt::NoButton);
    QCOMPARE(widget->hoverText(), QStringLiteral("recta  x = 50  y = 50"));
    QCoreApplication::processEvents();
    const QImage hovered = shownBy(*widget);
    // The crosshair's horizontal line crosses the plot surface; the label has its box.
    const int across = widget->chart().plotArea().width * scaleOf(*widget);
    QVERIFY(longestRowOf(hovered, qRgb(96, 96, 96)) > across * 9 / 10);
    QVERIFY(pixelsOf(hovered, qRgb(255, 255, 225)) > 100);
    compareViews(widget->chart().view(), tessil::View{0, 100, 0, 100});

    // Outside the plot, and once the pointer leaves, the picture is the chart's alone.
    mouse(*widget, QEvent::MouseMove, QPointF(2, 2), Qt::NoButton, Qt::NoButton);
    QCOMPARE(widget->hoverText(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(differingPixels(shownBy(*widget), plain), 0);
    mouse(*widget, QEvent::MouseMove, onWidget(*widget, 185, 109), Qt::NoButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget.get(), &leave);
    QCoreApplication::processEvents();
    QCOMPARE(differingPixels(shownBy(*widget), plain), 0);
  }

  void onATimeAxisTheLabelShowsTheInstant() {
    auto widget = std::make_unique<tessil::ChartWidget>(kLibrary);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    tessil::Chart& chart = widget->chart();
    chart.setXAxisKind(tessil::AxisKind::Time);
    // 2027-01-03 14:30 UTC, a reading a minute for an hour.
    std::vector<double> x, y;
    for (int i = 0; i <= 60; ++i) {
      x.push_back(1798986600 + 60.0 * i);
      y.push_back(i % 7);
    }
    chart.addSeries(x, y, "sensor");
    mouse(*widget, QEvent::MouseMove, onWidget(*widget, 0, 219), Qt::NoButton, Qt::NoButton);
    QCOMPARE(widget->hoverText(), QStringLiteral("sensor  x = 2027-01-03 14:30:00  y = 0"));
  }

  void aGestureTheChartRefusesIsShownInTheStatusLineOverTheLastPicture() {
    auto widget = std::make_unique<tessil::ChartWidget>(kLibrary);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    tessil::Chart& chart = widget->chart();
    chart.setXAxisKind(tessil::AxisKind::Time);
    chart.addSeries(std::vector<double>{1798986600, 1798990200}, std::vector<double>{0, 1}, "t");
    // Farther and farther out, until the axis would pass the year 9999.
    for (int i = 0; i < 10 && widget->statusText().isEmpty(); ++i) QTest::keyClick(widget.get(), Qt::Key_Minus);
    for (int i = 0; i < 10 && widget->statusText().isEmpty(); ++i) {
      const tessil::View before = chart.view();
      wheel(*widget, onWidget(*widget, 184, 110), -20);
      QTRY_VERIFY(viewMoved(*widget, before) || !widget->statusText().isEmpty());
    }
    QVERIFY2(widget->statusText().startsWith("error 6: "), qPrintable(widget->statusText()));
    const tessil::View kept = chart.view();
    QVERIFY(kept.minX < kept.maxX);
    QCoreApplication::processEvents();
    QVERIFY(longestRowOf(shownBy(*widget), qRgb(250, 230, 200)) >= widget->width() * scaleOf(*widget) * 9 / 10);
    // The next gesture that works clears it.
    QTest::keyClick(widget.get(), Qt::Key_Home);
    QCOMPARE(widget->statusText(), QString());
  }

  void aWidgetThatIsNotInteractiveIgnoresTheGesturesAndPaintsTheFixedPicture() {
    auto widget = shownDiagonal();
    QVERIFY(widget);
    widget->setInteractive(false);
    QVERIFY(!widget->isInteractive());
    const tessil::Image fixed = widget->chart().paint(scaleOf(*widget));
    const QPointF centre = onWidget(*widget, 184, 110);
    wheel(*widget, centre, 3);
    mouse(*widget, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    mouse(*widget, QEvent::MouseMove, centre + QPointF(50, 30), Qt::NoButton, Qt::LeftButton);
    mouse(*widget, QEvent::MouseButtonRelease, centre + QPointF(50, 30), Qt::LeftButton, Qt::NoButton);
    QTest::mouseDClick(widget.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTest::keyClick(widget.get(), Qt::Key_Plus);
    mouse(*widget, QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    QTest::qWait(50);  // past the frame a wheel turn would have waited for
    compareViews(widget->chart().view(), tessil::View{0, 100, 0, 100});
    QCOMPARE(widget->hoverText(), QString());
    QCOMPARE(differingPixels(shownBy(*widget), fixed), 0);

    widget->setInteractive(true);
    QTest::keyClick(widget.get(), Qt::Key_Minus);
    compareViews(widget->chart().view(), tessil::View{-25, 125, -25, 125});
  }
};

QTEST_MAIN(ChartWidgetGesturesTest)
#include "chart_widget_gestures_test.moc"
