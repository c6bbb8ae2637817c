// Curvetta::drawFromRecordset: extents, tick labels, the renderer, and the state each failure leaves.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <thread>
#include <vector>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "platform/runtime/utf16.h"
#include "tests/plot/recordset_plot_support.h"
#include "tests/support/saved_picture.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"
#include "tessil/curvetta.h"

namespace tessil {
namespace {

using platform::ErrorNumber;
using platform::MemoryRecordset;
using platform::Variant;
using testing::errorOf;
using testing::number;

using Captions = std::array<std::string, 5>;

Captions captions(const platform::LabelArray& labels) {
  Captions texts;
  for (int16_t i = 0; i < 5; ++i) texts[static_cast<std::size_t>(i)] = platform::toUtf8(labels.item(i).caption());
  return texts;
}

class DrawFromRecordset : public ::testing::Test {
 protected:
  control::HostServices services() {
    control::HostServices s;
    s.messageBox = &messages_;
    s.surfaceObserver = &surface_;
    s.decimalSeparator = u'.';
    return s;
  }

  Captions xLabels() const { return captions(control_.ejex()); }
  Captions yLabels() const { return captions(control_.ejey()); }
  std::array<double, 4> extents() const {
    return {control_.getMinX(), control_.getMaxX(), control_.getMinY(), control_.getMaxY()};
  }
  void draw(const platform::ObjectRef& records, int16_t col = 1) { control_.drawFromRecordset(records, col); }

  testing::SurfaceRecorder surface_;
  testing::MessageBoxRecorder messages_;
  control::Curvetta control_{services()};
};

TEST_F(DrawFromRecordset, ThreeRecordsSetTheExtentsAndLabelsThenDrawTwoSegments) {
  const auto records = testing::memoryRecords({{0, 5}, {1000, 15}, {2000, 10}});
  EXPECT_TRUE(control_.drawFromRecordset(records, 1).isEmpty());
  EXPECT_EQ(extents(), (std::array<double, 4>{0, 2, 5, 25}));
  EXPECT_EQ(xLabels(), (Captions{".", ".5", "1.", "1.5", "2."}));
  EXPECT_EQ(yLabels(), (Captions{"5.", "10.", "15.", "20.", "25."}));
  EXPECT_EQ(surface_.kinds(), "cls line refresh line refresh");
  // The first point on the left edge, 0.1 of y above the bottom; the last 0.1 per unit of
  // x inside the right edge.
  const double w = control_.grafico().scaleWidth();
  const double h = control_.grafico().scaleHeight();
  const auto lines = surface_.lines();
  EXPECT_FLOAT_EQ(lines.front().x1, 0);
  EXPECT_FLOAT_EQ(lines.front().y1, static_cast<float>(h - 0.1 * h / 20));
  EXPECT_FLOAT_EQ(lines.back().x2, static_cast<float>(w - 0.2));
  EXPECT_TRUE(records->eof());
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(DrawFromRecordset, TheXExtentsComeFromTheFirstAndLastRecordsWhateverTheirOrder) {
  draw(testing::memoryRecords({{2000, 1}, {0, 2}, {1000, 3}}));
  EXPECT_EQ(control_.getMinX(), 2);
  EXPECT_EQ(control_.getMaxX(), 1);
  EXPECT_EQ(xLabels(), (Captions{"2.", "1.75", "1.5", "1.25", "1."}));
}

TEST_F(DrawFromRecordset, ColZeroPlotsTheRawFirstField) {
  draw(testing::memoryRecords({{0, 5}, {2000, 15}}), 0);
  EXPECT_EQ(extents(), (std::array<double, 4>{0, 2, 0, 2010}));
}

TEST_F(DrawFromRecordset, OneRecordKeepsItsNewExtentsAndLabelsWhenTheRendererDividesByZero) {
  EXPECT_EQ(errorOf([&] { draw(testing::memoryRecords({{3000, 7}})); }), number(ErrorNumber::DivisionByZero));
  EXPECT_EQ(extents(), (std::array<double, 4>{3, 3, 7, 17}));
  EXPECT_EQ(xLabels(), (Captions{"3.", "3.", "3.", "3.", "3."}));
  EXPECT_EQ(yLabels(), (Captions{"7.", "9.5", "12.", "14.5", "17."}));
  EXPECT_EQ(surface_.kinds(), "cls");
}

// Failures before the x extents are stored change nothing; a failing y read keeps the new x
// extents and x labels only, and the picture.
TEST_F(DrawFromRecordset, EachFailureLeavesWhatTheStepsBeforeItWrote) {
  draw(testing::memoryRecords({{0, 5}, {1000, 15}, {2000, 10}}));
  const auto drawnExtents = extents();
  const auto drawnX = xLabels();
  const auto drawnY = yLabels();
  const auto row = [](Variant x, Variant y) { return MemoryRecordset::Row{std::move(x), std::move(y)}; };
  const auto records = [](std::vector<MemoryRecordset::Row> rows) {
    return std::make_shared<MemoryRecordset>(2, std::move(rows));
  };
  const Variant null = Variant::null();

  struct Case {
    const char* what;
    platform::ObjectRef records;
    int16_t col;
    ErrorNumber expected;
    bool xChanged;
  };
  const Case cases[] = {
      {"no object", nullptr, 1, ErrorNumber::ObjectVariableNotSet, false},
      {"no records", testing::memoryRecords({}), 1, ErrorNumber::NoCurrentRecord, false},
      {"first x null", records({row(null, Variant::real(1)), row(Variant::longInteger(9000), Variant::real(2))}), 1,
       ErrorNumber::InvalidUseOfNull, false},
      {"col names no field", testing::memoryRecords({{4000, 1}, {8000, 2}}), 2, ErrorNumber::ItemNotFound, true},
      {"null y", records({row(Variant::longInteger(4000), Variant::real(1)), row(Variant::longInteger(8000), null)}), 1,
       ErrorNumber::InvalidUseOfNull, true},
      {"text y",
       records({row(Variant::longInteger(4000), Variant::string(u"uno")),
                row(Variant::longInteger(8000), Variant::real(2))}),
       1, ErrorNumber::TypeMismatch, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    surface_.events.clear();
    EXPECT_EQ(errorOf([&] { draw(c.records, c.col); }), number(c.expected));
    const std::array<double, 4> expected =
        c.xChanged ? std::array<double, 4>{4, 8, drawnExtents[2], drawnExtents[3]} : drawnExtents;
    EXPECT_EQ(extents(), expected);
    EXPECT_EQ(xLabels(), c.xChanged ? (Captions{"4.", "5.", "6.", "7.", "8."}) : drawnX);
    EXPECT_EQ(yLabels(), drawnY);
    EXPECT_TRUE(surface_.events.empty());
    // Put the x extents back for the next case.
    draw(testing::memoryRecords({{0, 5}, {1000, 15}, {2000, 10}}));
  }
}

TEST_F(DrawFromRecordset, ALastXThatDoesNotConvertKeepsOnlyTheNewMinX) {
  std::vector<MemoryRecordset::Row> rows = {{Variant::longInteger(6000), Variant::real(1)},
                                            {Variant::string(u"seis"), Variant::real(2)}};
  EXPECT_EQ(errorOf([&] { draw(std::make_shared<MemoryRecordset>(2, std::move(rows))); }),
            number(ErrorNumber::TypeMismatch));
  EXPECT_EQ(extents(), (std::array<double, 4>{6, 0, 0, 0}));
  EXPECT_EQ(xLabels(), (Captions{".", ".", ".", ".", "."}));
}

TEST_F(DrawFromRecordset, MoreThan32767RecordsOverflowAfterTheLabelsAndBeforeTheClear) {
  std::vector<std::pair<int32_t, double>> many;
  for (int32_t i = 0; i < 32768; ++i) many.emplace_back(i, i % 10);
  EXPECT_EQ(errorOf([&] { draw(testing::memoryRecords(many)); }), number(ErrorNumber::Overflow));
  EXPECT_EQ(extents(), (std::array<double, 4>{0, 32.767, 0, 19}));
  EXPECT_EQ(xLabels(), (Captions{".", "8.192", "16.384", "24.576", "32.767"}));
  EXPECT_TRUE(surface_.events.empty());
}

TEST_F(DrawFromRecordset, IsMemberNineOfTheInterfaceCalledByItsDispatchIdentifier) {
  const auto& table = control::memberTable();
  ASSERT_GT(table.size(), 8u);
  EXPECT_EQ(table[7].name, "setTitleFontSize");
  EXPECT_EQ(table[8].name, "drawFromRecordset");
  EXPECT_EQ(table[8].result, control::ResultType::Variant);
  const std::vector<Variant> arguments = {Variant::object(testing::memoryRecords({{0, 5}, {2000, 15}})),
                                          Variant::string(u"1")};
  EXPECT_TRUE(control::invokeMember(control_, dispid::kDrawFromRecordset, arguments).isEmpty());
  EXPECT_EQ(control_.getMaxY(), 25);
  const std::vector<Variant> notARecordset = {
      Variant::object(std::make_shared<platform::BinaryValue>(std::vector<uint8_t>{})), Variant::integer(1)};
  EXPECT_EQ(errorOf([&] { control::invokeMember(control_, dispid::kDrawFromRecordset, notARecordset); }),
            number(ErrorNumber::TypeMismatch));
}

TEST_F(DrawFromRecordset, TheCurveFromAnSqliteFileReadsBackFromTheSavedPicture) {
  testing::TemporaryFolder folder;
  const std::string database = folder.file("curve.db");
  testing::runSqliteScript(database, "CREATE TABLE c (x, y); INSERT INTO c VALUES (0, 0), (1000, 0);");
  draw(std::make_shared<platform::SqliteRecordset>(database, "SELECT x, y FROM c"));
  const auto image = testing::savedPicture(control_);
  ASSERT_TRUE(image);
  // A horizontal line 0.1 of y above the bottom (a hundredth of the height): that row is
  // the foreground from edge to edge, the row above it the background.
  const double h = control_.grafico().scaleHeight();
  const int row = static_cast<int>((h - h / 100) / platform::kTwipsPerPixel);
  const auto fore = platform::resolveColor(control_.grafico().foreColor());
  const auto back = platform::resolveColor(control_.grafico().backColor());
  ASSERT_LT(row, image->height);
  int foreground = 0;
  for (int x = 0; x < image->width; ++x) foreground += image->at(x, row) == fore;
  EXPECT_GE(foreground, image->width - 1);
  EXPECT_EQ(image->at(image->width / 2, row - 3), back);
}

// What a draw leaves: its error, the extents, the labels, the surface's operations, and where
// the recordset stands (its current record's fields, or none past the end).
struct DrawOutcome {
  int32_t error = 0;
  std::array<double, 4> extents{};
  Captions xLabels, yLabels;
  std::vector<std::string> surface;
  std::vector<std::string> current;

  bool operator==(const DrawOutcome&) const = default;
};

// The fields of the current record as type and text; none past the end.
std::vector<std::string> currentFields(const platform::Recordset& records) {
  std::vector<std::string> fields;
  if (records.eof()) return fields;
  for (int16_t i = 0; i < records.fields().count(); ++i) {
    const Variant value = records.fields().item(i).value();
    const bool text = value.type() != platform::VariantType::Null && value.type() != platform::VariantType::Object;
    fields.push_back(std::to_string(static_cast<int>(value.type())) + " " +
                     (text ? platform::toUtf8(platform::toText(value)) : ""));
  }
  return fields;
}

DrawOutcome drawAndWatch(const platform::RecordsetRef& records, int16_t col) {
  testing::SurfaceRecorder surface;
  testing::MessageBoxRecorder messages;
  control::HostServices services;
  services.messageBox = &messages;
  services.surfaceObserver = &surface;
  services.decimalSeparator = u'.';
  control::Curvetta control(services);
  DrawOutcome outcome;
  // A host told of a segment may look at the recordset: it stands on the segment's far end.
  surface.onLine = [&] {
    for (const std::string& field : currentFields(*records)) outcome.surface.push_back("drawn at " + field);
  };
  outcome.error = errorOf([&] { control.drawFromRecordset(records, col); });
  outcome.extents = {control.getMinX(), control.getMaxX(), control.getMinY(), control.getMaxY()};
  outcome.xLabels = captions(control.ejex());
  outcome.yLabels = captions(control.ejey());
  for (const auto& e : surface.events)
    outcome.surface.push_back(e.kind + " " + std::to_string(e.x1) + " " + std::to_string(e.y1) + " " +
                              std::to_string(e.x2) + " " + std::to_string(e.y2));
  outcome.current = currentFields(*records);
  return outcome;
}

// The passes over an SQLite query read its kept rows directly; the same records as variants
// in memory go through the recordset's moves and fields. Both leave the same outcome, for
// every kind of value and every failure, wherever in the records it comes.
TEST(DrawFromKeptRecords, LeaveWhatTheSameRecordsInMemoryLeave) {
  testing::TemporaryFolder folder;
  struct Case {
    const char* what;
    const char* rows;  // SQL values of (x, y), in order
  };
  const Case cases[] = {
      {"numbers of both kinds", "(0, 5), (1000, 15.5), (2500, 10), (3000, -2)"},
      {"null y in the middle", "(0, 1), (1000, NULL), (2000, 3)"},
      {"null y last", "(0, 1), (1000, 2), (2000, NULL)"},
      {"text y that reads as a number", "(0, 1), (1000, '2.5'), (2000, 3)"},
      {"text y that does not", "(0, 1), (1000, 2), (2000, 'uno')"},
      {"blob y", "(0, 1), (1000, X'01'), (2000, 3)"},
      {"text x in the middle", "(0, 1), ('mil', 2), (2000, 3)"},
      {"null x in the middle", "(0, 1), (1000, 2), (NULL, 4), (2000, 3)"},
      {"x beyond 32 bits", "(0, 1), (5000000000, 2), (9000000000, 3)"},
      {"an x that maps beyond single precision", "(0, 1), (500, 2), (1e40, 3), (1000, 4)"},
      {"infinite y", "(0, 1), (1000, 9e999), (2000, 3)"},
      {"a y range beyond a double", "(0, -1e308), (1000, 1e308)"},
      {"one record", "(3000, 7)"},
  };
  int table = 0;
  const auto check = [&](const std::string& what, const std::string& fill, int16_t col) {
    SCOPED_TRACE(what);
    const std::string database = folder.file("kept" + std::to_string(table++) + ".db");
    testing::runSqliteScript(database, "CREATE TABLE r (n INTEGER PRIMARY KEY, x, y); " + fill);
    const std::string query = "SELECT x, y FROM r ORDER BY n";
    std::vector<platform::MemoryRecordset::Row> rows;
    for (platform::SqliteRecordset read(database, query); !read.eof(); read.moveNext())
      rows.push_back({read.fields().item(0).value(), read.fields().item(1).value()});
    const auto inMemory = std::make_shared<platform::MemoryRecordset>(2, std::move(rows));
    const DrawOutcome expected = drawAndWatch(inMemory, col);
    EXPECT_EQ(drawAndWatch(std::make_shared<platform::SqliteRecordset>(database, query), col), expected);
    return expected;
  };
  for (const auto& c : cases) {
    check(c.what, std::string("INSERT INTO r (x, y) VALUES ") + c.rows + ";", 1);
    check(std::string(c.what) + ", col 0", std::string("INSERT INTO r (x, y) VALUES ") + c.rows + ";", 0);
  }
  check("col names no field", "INSERT INTO r (x, y) VALUES (0, 1), (1000, 2);", 2);

  // One record more than the control draws: the file's recordset stops reading there, so
  // the draw fails on its first move and leaves the control as a failed move leaves it.
  const std::string many = folder.file("many.db");
  testing::runSqliteScript(many,
                           "CREATE TABLE r (n INTEGER PRIMARY KEY, x, y); "
                           "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 32767) "
                           "INSERT INTO r (x, y) SELECT i, i % 7 FROM c;");
  const auto stopped = std::make_shared<platform::SqliteRecordset>(many, "SELECT x, y FROM r ORDER BY n");
  const DrawOutcome overflow = drawAndWatch(stopped, 1);
  EXPECT_EQ(overflow.error, number(ErrorNumber::Overflow));
  const DrawOutcome failedMove =
      drawAndWatch(std::make_shared<platform::MemoryRecordset>(2, std::vector<platform::MemoryRecordset::Row>{}), 1);
  EXPECT_EQ(overflow.extents, failedMove.extents);
  EXPECT_EQ(overflow.xLabels, failedMove.xLabels);
  EXPECT_TRUE(overflow.surface.empty());
  EXPECT_EQ(stopped->keptRecords().size(), 32768u);
}

// A recordset that passes everything on to another one and runs `fault` once, just before the
// nth move of one kind: the moment a test makes the server fail.
class FaultBeforeMove : public platform::Recordset {
 public:
  enum class Move { First, Last, Next };

  FaultBeforeMove(platform::RecordsetRef inner, Move move, int nth, std::function<void()> fault)
      : inner_(std::move(inner)), move_(move), left_(nth), fault_(std::move(fault)) {}

  void moveFirst() override { before(Move::First), inner_->moveFirst(); }
  void moveLast(int32_t options) override { before(Move::Last), inner_->moveLast(options); }
  void moveNext() override { before(Move::Next), inner_->moveNext(); }
  bool eof() const override { return inner_->eof(); }

 protected:
  int16_t fieldCount() const override { return inner_->fields().count(); }
  Variant currentValue(int16_t ordinal) const override { return inner_->fields().item(ordinal).value(); }

 private:
  void before(Move move) {
    if (move == move_ && --left_ == 0) fault_();
  }

  platform::RecordsetRef inner_;
  Move move_;
  int left_;
  std::function<void()> fault_;
};

// The server that holds the records fails at each step of a draw in turn, two ways: the
// server ends the connection (pg_terminate_backend from another one) or stops at once
// (pg_ctl stop -m immediate). A fault while records remain to be read ends the call within
// seconds with a recordset error carrying the server's message, and the control keeps what
// the steps before the failure wrote; once every record is read, a fault changes nothing.
// Once the server is back the next draw works.
TEST(DrawFromRecordsetOnAServer, AServerFaultEndsTheCallOnlyWhileRecordsRemainToBeRead) {
  using namespace std::chrono_literals;
  const auto shared = testing::testServer();
  const auto disposable = testing::disposableServer();
  const auto control = testing::disposableServerControl();
  if (!shared || !disposable || !control)
    GTEST_SKIP() << "no PostgreSQL test servers (run under scripts/with-postgres)";
  const testing::DisposableServerLease lease;
  const std::string start = *control + " start";
  const std::string stop = *control + " stop";
  ASSERT_EQ(std::system(start.c_str()), 0);

  // 600 records fetched 200 at a time: every pass makes several round trips.
  const std::string query = "SELECT g * 1000, g % 13, pg_backend_pid() FROM generate_series(0, 599) g ORDER BY g";
  platform::PostgresOptions options;
  options.batchRows = 200;
  const std::array<double, 4> drawnExtents{0, 599, 0, 22};  // minX, maxX, minY, maxY
  const Captions drawnX{".", "149.75", "299.5", "449.25", "599."};
  const Captions drawnY{".", "5.5", "11.", "16.5", "22."};

  enum class Fault { Terminate, Stop };
  enum class Surface { Unchanged, Drawn };
  struct Case {
    const char* step;
    FaultBeforeMove::Move move;
    int nth;  // 0: at the first segment drawn
    bool fails, minXNew, xNew, yNew;
    Surface surface;
  };
  using Move = FaultBeforeMove::Move;
  // The move to the last record reads every record, 200 a round trip; from then on the
  // draw replays what it read and needs the server no more.
  const Case cases[] = {
      {"the first fetch beyond the first batch", Move::Last, 1, true, true, false, false, Surface::Unchanged},
      {"the first column search", Move::First, 2, false, true, true, true, Surface::Drawn},
      {"the renderer's count", Move::First, 4, false, true, true, true, Surface::Drawn},
      {"the drawing of the curve", Move::Next, 0, false, true, true, true, Surface::Drawn},
  };
  for (const Fault fault : {Fault::Terminate, Fault::Stop}) {
    const std::string server = fault == Fault::Terminate ? *shared : *disposable;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(fault == Fault::Terminate ? "backend terminated" : "server stopped") + " before " +
                   c.step);
      testing::SurfaceRecorder surface;
      control::HostServices services;
      services.surfaceObserver = &surface;
      services.decimalSeparator = u'.';
      control::Curvetta curvetta(services);
      curvetta.resize(6495, 4710);
      curvetta.drawFromRecordset(testing::memoryRecords({{3000, 5}, {5000, 15}, {7000, 10}}), 1);
      const Captions referenceX = captions(curvetta.ejex()), referenceY = captions(curvetta.ejey());
      surface.events.clear();

      auto records = std::make_shared<platform::PostgresRecordset>(server, query, options);
      const std::string backend = platform::toUtf8(platform::toText(records->fields().item(2).value()));
      std::unique_ptr<testing::PostgresSession> other;
      if (fault == Fault::Terminate) other = std::make_unique<testing::PostgresSession>(server);
      bool faulted = false;
      const auto injure = [&] {
        if (faulted) return;
        faulted = fault == Fault::Terminate
                      ? other->scalar("SELECT pg_terminate_backend(" + backend + ")::text") == "true"
                      : std::system(stop.c_str()) == 0;
      };
      platform::ObjectRef faulty = records;
      if (c.nth > 0)
        faulty = std::make_shared<FaultBeforeMove>(records, c.move, c.nth, injure);
      else
        surface.onLine = injure;

      const auto started = std::chrono::steady_clock::now();
      try {
        curvetta.drawFromRecordset(faulty, 1);
        EXPECT_FALSE(c.fails) << "the draw did not notice the fault";
      } catch (const platform::RuntimeError& error) {
        EXPECT_TRUE(c.fails);
        EXPECT_EQ(error.number(), number(ErrorNumber::RecordsetSourceError));
        if (fault == Fault::Terminate)
          EXPECT_EQ(error.description(), "terminating connection due to administrator command");
        else
          EXPECT_EQ(error.description(), "terminating connection due to immediate shutdown command");
      }
      EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
      // Once every record is read the connection is closed, and its backend may be gone
      // before the fault comes.
      if (c.fails || fault == Fault::Stop) {
        EXPECT_TRUE(faulted);
      }

      EXPECT_EQ(curvetta.getMinX(), c.minXNew ? drawnExtents[0] : 3);
      EXPECT_EQ(curvetta.getMaxX(), c.xNew ? drawnExtents[1] : 7);
      EXPECT_EQ(curvetta.getMinY(), c.yNew ? drawnExtents[2] : 5);
      EXPECT_EQ(curvetta.getMaxY(), c.yNew ? drawnExtents[3] : 25);
      EXPECT_EQ(captions(curvetta.ejex()), c.xNew ? drawnX : referenceX);
      EXPECT_EQ(captions(curvetta.ejey()), c.yNew ? drawnY : referenceY);
      switch (c.surface) {
        case Surface::Unchanged:
          EXPECT_EQ(surface.kinds(), "");
          break;
        case Surface::Drawn:
          EXPECT_EQ(surface.lines().size(), 599u);
          break;
      }

      // Once the server is back, the next draw works on the same control.
      other.reset();
      if (fault == Fault::Stop) {
        ASSERT_EQ(std::system(start.c_str()), 0);
      }
      surface.events.clear();
      surface.onLine = nullptr;
      EXPECT_TRUE(curvetta.drawFromRecordset(std::make_shared<platform::PostgresRecordset>(server, query, options), 1)
                      .isEmpty());
      EXPECT_EQ(surface.lines().size(), 599u);
      EXPECT_EQ(curvetta.getMaxY(), 22);
    }
  }
}

// One recordset drawn by charts on several threads at once: each draw has the recordset to
// itself, so every chart gets the whole query's extents, the first draw reading the file as
// the others wait for it and then replay what it kept.
TEST(DrawFromOneRecordsetOnManyThreads, EachDrawGetsTheWholeRecordsetInTurn) {
  testing::TemporaryFolder folder;
  const std::string database = folder.file("shared.db");
  testing::writeSqlitePoints(database, 30000);
  const auto shared = std::make_shared<platform::SqliteRecordset>(database, "SELECT x, y FROM points");
  const DrawOutcome alone =
      drawAndWatch(std::make_shared<platform::SqliteRecordset>(database, "SELECT x, y FROM points"), 1);
  ASSERT_EQ(alone.error, 0);
  constexpr int kThreads = 8;
  std::vector<DrawOutcome> outcomes(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] { outcomes[static_cast<std::size_t>(i)] = drawAndWatch(shared, 1); });
  }
  for (const DrawOutcome& outcome : outcomes) {
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.extents, alone.extents);
    EXPECT_EQ(outcome.surface.size(), alone.surface.size());
  }
}

}  // namespace
}  // namespace tessil
