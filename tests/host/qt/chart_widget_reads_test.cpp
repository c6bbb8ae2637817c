// The widget on a chart drawn from a reduced query: each gesture's view read on a worker
// thread, the newest read winning, failures in the status line.
#include <QFile>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "tessil/qt/chart_widget.h"
#include "tests/host/qt/widget_pixels.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace {

using tessil::testing::differingPixels;
using tessil::testing::shownBy;

const tessil::Library kLibrary{TESSIL_LIBRARY_FILE};

// A sine of 4000 readings, x in thousandths, read through the view src, which can be made
// endless (a read of it runs until it is cancelled) or missing (a read of it fails). The file
// is in write-ahead mode, so the views change under a read that runs, and a connection of
// its own tells whether a read runs.
struct Readings {
  tessil::testing::TemporaryFolder folder;
  std::string path = folder.file("readings.sqlite");
  sqlite3* probe = nullptr;
  Readings() {
    std::string script =
        "PRAGMA journal_mode = WAL; CREATE TABLE t (x INTEGER, y REAL); CREATE INDEX t_x ON t (x); INSERT INTO t "
        "VALUES ";
    for (int i = 0; i < 4000; ++i)
      script += (i ? ",(" : "(") + std::to_string(i * 1000) + "," + std::to_string(std::sin(i * 0.01) * 50) + ")";
    tessil::testing::runSqliteScript(path, script + "; CREATE VIEW src AS SELECT x, y FROM t");
    sqlite3_open(path.c_str(), &probe);
  }
  ~Readings() { sqlite3_close(probe); }
  Readings(const Readings&) = delete;
  Readings& operator=(const Readings&) = delete;

  tessil::SqliteQuery query() const { return {path, "SELECT x, y FROM src", true}; }
  // The table's rows over and over, without end: the read holds the table while it runs.
  void makeEndless() const {
    tessil::testing::runSqliteScript(path,
                                     "DROP VIEW src; CREATE VIEW src AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                     "SELECT n + 1 FROM c) SELECT t.x, t.y FROM c, t WHERE t.rowid = 1 + c.n % 4000");
  }
  void makeMissing() const { tessil::testing::runSqliteScript(path, "DROP VIEW src"); }
  void makeFast() const {
    tessil::testing::runSqliteScript(path, "DROP VIEW IF EXISTS src; CREATE VIEW src AS SELECT x, y FROM t");
  }
  // A read under way holds a snapshot older than what is written now: a checkpoint that
  // empties the log then cannot finish.
  bool aReadRuns() const {
    sqlite3_exec(probe, "CREATE TABLE IF NOT EXISTS written (n); INSERT INTO written VALUES (1)", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* checkpoint = nullptr;
    sqlite3_prepare_v2(probe, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &checkpoint, nullptr);
    const bool busy = sqlite3_step(checkpoint) == SQLITE_ROW && sqlite3_column_int(checkpoint, 0) != 0;
    sqlite3_finalize(checkpoint);
    return busy;
  }
};

// The same readings on the test server, through the view src of the session's schema; a
// row of the table mode makes each read of src sleep a minute first (a change of that row
// reaches the reads that start after it, and waits for no read).
struct ServerReadings {
  std::string server;
  tessil::testing::PostgresSession session{server};
  explicit ServerReadings(std::string conninfo) : server(std::move(conninfo)) {
    const std::string& schema = session.schema();
    session.run("CREATE TABLE " + schema + ".t AS SELECT g * 1000 AS x, sin(g * 0.01) * 50 AS y FROM " +
                "generate_series(0, 3999) AS g; CREATE TABLE " + schema + ".mode (slow boolean); INSERT INTO " +
                schema + ".mode VALUES (false); CREATE VIEW " + schema + ".src AS SELECT t.x, t.y FROM " + schema +
                ".t, (SELECT pg_sleep(CASE WHEN slow THEN 60 ELSE 0 END) FROM " + schema + ".mode) AS s");
  }
  tessil::PostgresQuery query() const { return {server, "SELECT x, y FROM " + session.schema() + ".src", true}; }
  void makeSlow(bool slow) {
    session.run("UPDATE " + session.schema() + ".mode SET slow = " + (slow ? "true" : "false"));
  }
  // Our sessions the server is running a read of src in.
  int readsRunning() {
    return std::stoi(session.scalar("SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%" + session.schema() +
                                    ".src%' AND state = 'active' AND pid <> pg_backend_pid()"));
  }
};

bool sameView(const tessil::View& a, const tessil::View& b) {
  return std::abs(a.minX - b.minX) < 1e-9 && std::abs(a.maxX - b.maxX) < 1e-9 && std::abs(a.minY - b.minY) < 1e-9 &&
         std::abs(a.maxY - b.maxY) < 1e-9;
}

int scaleOf(const QWidget& widget) { return std::max(1, static_cast<int>(std::ceil(widget.devicePixelRatioF()))); }

std::unique_ptr<tessil::ChartWidget> shownQuery(const Readings& readings) {
  auto widget = std::make_unique<tessil::ChartWidget>(kLibrary);
  widget->show();
  if (!QTest::qWaitForWindowExposed(widget.get())) return nullptr;
  widget->chart().setGraphBackColor(tessil::Color{255, 255, 255});
  widget->chart().drawFromRecordset(readings.query(), 1);
  QCoreApplication::processEvents();
  return widget;
}

// The plot surface's pixels in the chart's painted picture.
std::vector<uint32_t> surfacePainted(const tessil::Chart& chart) {
  const tessil::Image picture = chart.paint();
  const tessil::PixelRect area = chart.plotArea();
  std::vector<uint32_t> pixels;
  for (int y = area.top; y < area.top + area.height && y < picture.height; ++y)
    for (int x = area.left; x < area.left + area.width && x < picture.width; ++x)
      pixels.push_back(picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
  return pixels;
}

// The plot surface as saveGraph writes it.
QByteArray surfaceOf(tessil::Chart& chart) {
  tessil::testing::TemporaryFolder folder;
  const std::string path = folder.file("surface.bmp");
  chart.saveGraph(path);
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ChartWidgetReadsTest : public QObject {
  Q_OBJECT

 private slots:
  void aNewerViewCancelsTheOlderReadAndOnlyTheNewestIsDrawn() {
    const Readings readings;
    auto widget = shownQuery(readings);
    QVERIFY(widget);
    tessil::Chart& chart = widget->chart();
    const tessil::View whole = chart.view();
    const QImage before = shownBy(*widget);

    // A read that would never end: the key returns at once, the chart still shows the
    // whole table, and the widget shows its picture scaled to the view asked for.
    QVERIFY(!readings.aReadRuns());
    readings.makeEndless();
    QTest::keyClick(widget.get(), Qt::Key_Plus);
    const tessil::View once = chart.steppedView(whole, tessil::ViewStep::ZoomIn);
    QTRY_VERIFY(readings.aReadRuns());
    QVERIFY(sameView(chart.view(), whole));
    QCoreApplication::processEvents();
    const QImage scaled = shownBy(*widget);
    QVERIFY(scaled != before);
    QCOMPARE(widget->statusText(), QString());

    // A newer view: the endless read is cancelled, and the newer one read and drawn.
    readings.makeFast();
    QTest::keyClick(widget.get(), Qt::Key_Plus);
    const tessil::View twice = chart.steppedView(once, tessil::ViewStep::ZoomIn);
    QTRY_VERIFY2(sameView(chart.view(), twice), qPrintable(widget->statusText()));
    QCOMPARE(widget->statusText(), QString());
    QTRY_VERIFY(!readings.aReadRuns());  // the endless read was stopped
    QCoreApplication::processEvents();
    const tessil::Image drawn = chart.paint(scaleOf(*widget));
    QCOMPARE(differingPixels(shownBy(*widget), drawn), 0);
    // What was drawn is what the chart reads for that view on its own thread.
    chart.setView(twice);
    QCOMPARE(chart.paint(scaleOf(*widget)).pixels, drawn.pixels);

    // Home reads the whole table's view again.
    QTest::keyClick(widget.get(), Qt::Key_Home);
    QTRY_VERIFY2(sameView(chart.view(), whole), qPrintable(widget->statusText()));
  }

  void aFailedReadIsShownInTheStatusLineAndTheNextViewReadsAgain() {
    const Readings readings;
    auto widget = shownQuery(readings);
    QVERIFY(widget);
    tessil::Chart& chart = widget->chart();
    const tessil::View whole = chart.view();
    readings.makeMissing();
    QTest::keyClick(widget.get(), Qt::Key_Right);
    QTRY_VERIFY(!widget->statusText().isEmpty());
    QVERIFY2(widget->statusText().startsWith("error 3146: "), qPrintable(widget->statusText()));
    QVERIFY(widget->statusText().contains("src"));
    QVERIFY(sameView(chart.view(), whole));

    readings.makeFast();
    QTest::keyClick(widget.get(), Qt::Key_Right);
    const tessil::View twice =
        chart.steppedView(chart.steppedView(whole, tessil::ViewStep::Right), tessil::ViewStep::Right);
    QTRY_VERIFY2(sameView(chart.view(), twice), qPrintable(widget->statusText()));
    QCOMPARE(widget->statusText(), QString());
  }

  // A read the host's own drawing makes obsolete is not drawn over it.
  void theHostsOwnDrawingDropsTheReadUnderWay() {
    const Readings readings;
    auto widget = shownQuery(readings);
    QVERIFY(widget);
    readings.makeEndless();
    QTest::keyClick(widget.get(), Qt::Key_Plus);
    QTRY_VERIFY(readings.aReadRuns());
    widget->chart().drawLinear(std::vector<double>{0, 1, 2}, std::vector<double>{3, 1, 2});
    const tessil::View drawn = widget->chart().view();
    // The read was cancelled, and what it ended with went nowhere.
    QTRY_VERIFY(!readings.aReadRuns());
    QCoreApplication::processEvents();
    QVERIFY(sameView(widget->chart().view(), drawn));
    QCOMPARE(widget->statusText(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(differingPixels(shownBy(*widget), widget->chart().paint(scaleOf(*widget))), 0);
  }

  void aNewerViewCancelsTheOlderReadOnTheServer() {
    const auto server = tessil::testing::testServer();
    if (!server) QSKIP("no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set");
    ServerReadings readings(*server);
    auto widget = std::make_unique<tessil::ChartWidget>(kLibrary);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    tessil::Chart& chart = widget->chart();
    chart.drawFromRecordset(readings.query(), 1);
    const tessil::View whole = chart.view();
    readings.makeSlow(true);
    QTest::keyClick(widget.get(), Qt::Key_Plus);
    QTRY_COMPARE(readings.readsRunning(), 1);
    readings.makeSlow(false);
    QTest::keyClick(widget.get(), Qt::Key_Plus);
    const tessil::View twice =
        chart.steppedView(chart.steppedView(whole, tessil::ViewStep::ZoomIn), tessil::ViewStep::ZoomIn);
    QTRY_VERIFY2(sameView(chart.view(), twice), qPrintable(widget->statusText()));
    // The server was told to stop the minute's sleep, not left to finish it.
    QTRY_COMPARE(readings.readsRunning(), 0);
    QCOMPARE(widget->statusText(), QString());
  }

  void aServerLostMidZoomIsShownAndTheNextViewReadsAgain() {
    const auto disposable = tessil::testing::disposableServer();
    const auto control = tessil::testing::disposableServerControl();
    if (!disposable || !control) QSKIP("no disposable PostgreSQL server (run under scripts/with-postgres)");
    const tessil::testing::DisposableServerLease lease;
    QCOMPARE(std::system((*control + " start").c_str()), 0);
    // Every read takes half a second, so the server can go while one runs.
    const tessil::PostgresQuery query{
        *disposable,
        "SELECT g * 50 AS x, (g % 100)::float8 AS y FROM generate_series(0, 5999) AS g, pg_sleep(0.5) AS s", true};
    auto widget = std::make_unique<tessil::ChartWidget>(kLibrary);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    tessil::Chart& chart = widget->chart();
    chart.drawFromRecordset(query, 1);
    const tessil::View whole = chart.view();
    const tessil::Image last = chart.paint(scaleOf(*widget));
    QTest::keyClick(widget.get(), Qt::Key_Left);
    QCOMPARE(std::system((*control + " stop").c_str()), 0);
    QTRY_VERIFY(!widget->statusText().isEmpty());
    QVERIFY2(widget->statusText().startsWith("error 3146: "), qPrintable(widget->statusText()));
    // The last picture is kept (shown scaled to the view asked for, the status line over it).
    QVERIFY(sameView(chart.view(), whole));
    QCOMPARE(chart.paint(scaleOf(*widget)).pixels, last.pixels);

    QCOMPARE(std::system((*control + " start").c_str()), 0);
    QTest::keyClick(widget.get(), Qt::Key_Left);
    const tessil::View twice =
        chart.steppedView(chart.steppedView(whole, tessil::ViewStep::Left), tessil::ViewStep::Left);
    QTRY_VERIFY2_WITH_TIMEOUT(sameView(chart.view(), twice), qPrintable(widget->statusText()), 20000);
    QCOMPARE(widget->statusText(), QString());
  }

  // A new width: the view is read again for its pixel columns on the worker, never in the
  // resize event, and the surface ends as that of a chart made at the size in that view.
  void aResizeReadsTheViewAgainOnTheWorkerForTheNewWidth() {
    const Readings readings;
    auto widget = shownQuery(readings);
    QVERIFY(widget);
    tessil::Chart& chart = widget->chart();
    // Every row in view, eleven a pixel column: rows read for the old columns miss some.
    const tessil::View view{0, 3999, -60, 60};
    chart.setView(view);
    readings.makeEndless();
    // Read in the event, the endless read would never let the resize return.
    for (int width = 600; width <= 800; width += 50) widget->resize(width, 500);
    QTRY_VERIFY(readings.aReadRuns());
    QVERIFY(sameView(chart.view(), view));
    QTest::qWait(50);  // the event loop runs while the read does

    readings.makeFast();
    widget->resize(820, 500);
    tessil::Chart fresh{kLibrary};
    fresh.resizePixels(820, 500);
    fresh.setGraphBackColor(tessil::Color{255, 255, 255});
    fresh.setView(view);
    fresh.drawFromRecordset(readings.query(), 1);
    // (saveGraph is a call of the host's, which drops the read under way: poll the paint.)
    QTRY_VERIFY(surfacePainted(chart) == surfacePainted(fresh));
    QCOMPARE(surfaceOf(chart), surfaceOf(fresh));
    QTRY_VERIFY(!readings.aReadRuns());  // the endless read was cancelled
    QCOMPARE(widget->statusText(), QString());

    // A height alone keeps the columns, and a chart at its extents without a view has none.
    widget->resize(820, 400);
    chart.autoView();
    widget->resize(700, 400);
    QTest::qWait(50);
    QVERIFY(!readings.aReadRuns());
    QCOMPARE(widget->statusText(), QString());
  }

  // Home after the host set a view: the whole query read on the worker, the widget's event
  // loop running meanwhile, and the picture autoView draws.
  void homeReadsTheWholeQueryOnTheWorkerAndDrawsWhatAutoViewDraws() {
    const Readings readings;
    auto widget = shownQuery(readings);
    QVERIFY(widget);
    tessil::Chart& chart = widget->chart();
    const tessil::View whole = chart.view();
    const tessil::View zoomed{1000, 1400, -60, 60};
    chart.setView(zoomed);
    readings.makeEndless();
    QTest::keyClick(widget.get(), Qt::Key_Home);
    QTRY_VERIFY(readings.aReadRuns());
    QTest::qWait(50);
    QVERIFY(sameView(chart.view(), zoomed));

    readings.makeFast();
    QTest::mouseDClick(widget.get(), Qt::LeftButton, {}, QPoint(200, 150));
    QTRY_VERIFY(sameView(chart.view(), whole));
    QTRY_VERIFY(!readings.aReadRuns());
    QCOMPARE(widget->statusText(), QString());
    const tessil::Image home = chart.paint();
    chart.autoView();
    QCOMPARE(chart.paint().pixels, home.pixels);
    // At its extents without a view, Home has nothing to read.
    readings.makeEndless();
    QTest::keyClick(widget.get(), Qt::Key_Home);
    QTest::qWait(50);
    QVERIFY(!readings.aReadRuns());
  }

  void aWidgetGoesWhileItsReadRuns() {
    const Readings readings;
    auto widget = shownQuery(readings);
    QVERIFY(widget);
    readings.makeEndless();
    QTest::keyClick(widget.get(), Qt::Key_Minus);
    QTRY_VERIFY(readings.aReadRuns());
    widget.reset();  // cancels the endless read and waits for it
    QVERIFY(!readings.aReadRuns());
    QCoreApplication::processEvents();
  }
};

QTEST_MAIN(ChartWidgetReadsTest)
#include "chart_widget_reads_test.moc"
