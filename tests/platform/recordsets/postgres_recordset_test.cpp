// The PostgreSQL source against the test server: types, batches, read-only, errors, waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/recordsets/postgres_recordset.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil {
namespace {

using namespace std::chrono_literals;
using platform::ErrorNumber;
using platform::PostgresOptions;
using platform::PostgresRecordset;
using platform::RuntimeError;
using platform::VariantType;

// Refused queries, lost connections and the statement timeout share this number, so a test that
// cares which of them happened has to check the description as well.
constexpr int32_t kSourceError = static_cast<int32_t>(ErrorNumber::RecordsetSourceError);

// Gives each test a connection string for the recordsets it opens and a session of its own beside
// them. The session creates tables, reads them back afterwards and ends or watches the recordset's
// backend from outside, so what it sees does not depend on the connection being tested.
class PostgresRecordsetTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from here and the test body is then not run, so a body can use `server_`
  // and `session_` without checking them.
  void SetUp() override {
    const auto server = testing::testServer();
    if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
    server_ = *server;
    session_ = std::make_unique<testing::PostgresSession>(server_);
  }

  // Qualifies the name with the session's schema. A recordset connects by itself from `server_`,
  // so a bare name would be looked up in that connection's search path instead.
  std::string table(const std::string& name) const { return session_->schema() + "." + name; }

  // The error that `action` raises; fails the test when there is none.
  template <typename Action>
  static RuntimeError errorOf(Action action) {
    // Only a RuntimeError is taken as the answer; an exception of another type passes through and
    // fails the test in gtest.
    try {
      action();
    } catch (const RuntimeError& error) {
      return error;
    }
    // ADD_FAILURE does not stop the test, so an error with number 0 and no text is returned for
    // the caller's checks to go on with.
    ADD_FAILURE() << "no error";
    return RuntimeError(0, "");
  }

  std::string server_;
  std::unique_ptr<testing::PostgresSession> session_;
};

TEST_F(PostgresRecordsetTest, ValuesArriveAsTheVariantsOfTheirTypes) {
  // The smallest integer is quoted because a cast binds tighter than a minus sign: unquoted,
  // 2147483648 would be cast first and be out of range. C++ turns the doubled backslash into one,
  // so the server reads the hex form of a two-byte bytea.
  PostgresRecordset records(server_,
                            "SELECT 7::smallint, '-2147483648'::integer, 2147483648::bigint, 2.5::real, 0.1::float8,"
                            " 12.25::numeric, true, 'dos'::text, NULL::integer, '\\x00ff'::bytea,"
                            " DATE '2024-02-29', 'Infinity'::float8");
  const auto field = [&](int16_t i) { return records.fields().item(i).value(); };
  ASSERT_EQ(records.fields().count(), 12);
  EXPECT_EQ(field(0).type(), VariantType::Long);
  EXPECT_EQ(field(0).asLong(), 7);
  EXPECT_EQ(field(1).asLong(), -2147483648);
  // 2147483648 is one more than a 32-bit Long holds, so the bigint has to arrive as a Double,
  // which represents it exactly.
  EXPECT_EQ(field(2).type(), VariantType::Double);
  EXPECT_EQ(field(2).asDouble(), 2147483648.0);
  EXPECT_EQ(field(3).asDouble(), 2.5);
  // The comparison is exact, so a float8 that lost digits on its way from the server would fail
  // here.
  EXPECT_EQ(field(4).asDouble(), 0.1);
  EXPECT_EQ(field(5).asDouble(), 12.25);
  EXPECT_EQ(field(6).type(), VariantType::Boolean);
  EXPECT_TRUE(field(6).asBoolean());
  EXPECT_EQ(field(7).asString(), u"dos");
  EXPECT_TRUE(field(8).isNull());
  // The cast gives null for an object of another class, and the ASSERT then ends the test before
  // `blob` is dereferenced.
  const auto blob = std::dynamic_pointer_cast<platform::BinaryValue>(field(9).asObject());
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->bytes(), (std::vector<uint8_t>{0x00, 0xff}));
  // A bytea is an object with no numeric value, so converting it is a type mismatch and not a
  // zero.
  EXPECT_EQ(errorOf([&] { platform::toDouble(field(9)); }).number(), static_cast<int32_t>(ErrorNumber::TypeMismatch));
  // A date has no variant type of its own here: it arrives as text in ISO order.
  EXPECT_EQ(field(10).asString(), u"2024-02-29");
  EXPECT_EQ(field(11).asDouble(), std::numeric_limits<double>::infinity());
}

TEST_F(PostgresRecordsetTest, TheFirstPassFetchesOneBatchPerRoundTripAndLaterPassesReplayIt) {
  session_->run("CREATE TABLE " + table("p") + " AS SELECT g AS n FROM generate_series(1, 10) g");
  PostgresOptions options;
  options.batchRows = 3;
  // random() gives other values on every run of the query: the same values on every pass
  // show it ran once.
  PostgresRecordset records(server_, "SELECT n, random() FROM " + table("p") + " ORDER BY n", options);
  const auto n = [&] { return records.fields().item(0).value().asLong(); };
  // Reads from the first record to the end and returns what it saw. The random value is kept
  // beside n so that comparing two passes also compares the run they came from.
  const auto pass = [&] {
    std::vector<std::pair<int32_t, double>> seen;
    for (records.moveFirst(); !records.eof(); records.moveNext())
      seen.emplace_back(n(), platform::toDouble(records.fields().item(1).value()));
    return seen;
  };

  // Counted only after the constructor, which has already fetched rows 1 to 3. Of the ten rows
  // seven are left, and at three a batch they take three trips.
  auto trips = records.roundTrips();
  const auto first = pass();
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first.back().first, 10);
  // Batches 4-6, 7-9 and the short one, 10, which says it is the last.
  EXPECT_EQ(records.roundTrips() - trips, 3u);

  // Later passes and moves to either end ask nothing more of the server.
  trips = records.roundTrips();
  // Equal random values show the replay, and the unchanged trip count below shows that it came
  // from kept records.
  EXPECT_EQ(pass(), first);
  records.moveLast(0);
  EXPECT_EQ(n(), 10);
  records.moveNext();
  EXPECT_TRUE(records.eof());
  EXPECT_EQ(records.roundTrips(), trips);
}

TEST_F(PostgresRecordsetTest, TheQueryRunsReadOnlyAndAloneLeavingTheDataAsItWas) {
  session_->run("CREATE TABLE " + table("kept") + " AS SELECT 1 AS x");
  // Four ways around a plain read: a second statement, a DELETE inside a WITH, a row lock, and a
  // query that tries to switch the transaction's read-only setting off.
  const std::string writers[] = {
      "SELECT 1; DROP TABLE " + table("kept"),
      "WITH gone AS (DELETE FROM " + table("kept") + " RETURNING x) SELECT x FROM gone",
      "SELECT x FROM " + table("kept") + " FOR UPDATE",
      "SELECT set_config('transaction_read_only', 'off', true)",
  };
  for (const auto& sql : writers) {
    // The error has to come from the constructor itself, since no move follows it.
    const RuntimeError error = errorOf([&] { PostgresRecordset records(server_, sql); });
    EXPECT_EQ(error.number(), kSourceError) << sql;
    EXPECT_FALSE(error.description().empty()) << sql;
  }
  // Asked through the other session: the table still exists and still has its one row.
  EXPECT_EQ(session_->scalar("SELECT count(*) FROM " + table("kept")), "1");
}

TEST_F(PostgresRecordsetTest, ServerErrorsCarryTheServersMessage) {
  EXPECT_EQ(errorOf([&] { PostgresRecordset records(server_, "SELECT x FROM nowhere"); }).description(),
            "relation \"nowhere\" does not exist");
  // An error that the server meets only when a later batch is fetched.
  PostgresOptions options;
  options.batchRows = 2;
  // The divisor is zero at g = 5. With two rows a batch, 1-2 and 3-4 arrive whole and the third
  // fetch fails, so the constructor succeeds and the error comes out of a moveNext.
  PostgresRecordset records(server_, "SELECT 10 / (5 - g) FROM generate_series(1, 8) g", options);
  const RuntimeError error = errorOf([&] {
    while (!records.eof()) records.moveNext();
  });
  EXPECT_EQ(error.number(), kSourceError);
  EXPECT_EQ(error.description(), "division by zero");
}

TEST_F(PostgresRecordsetTest, ARefusedConnectionIsARecordsetError) {
  // Port 1 on the loopback address normally has no listener, so the connection is refused at once
  // instead of timing out.
  const RuntimeError error = errorOf([] { PostgresRecordset records("host=127.0.0.1 port=1", "SELECT 1"); });
  EXPECT_EQ(error.number(), kSourceError);
  EXPECT_NE(error.description().find("Connection refused"), std::string::npos) << error.description();
}

TEST_F(PostgresRecordsetTest, PasswordsComeFromTheStringOrThePasswordFileAndAreNeverInAnError) {
  const auto admin = testing::testServerAdmin();
  if (!admin) GTEST_SKIP() << "no superuser connection to the test server: TESSIL_TEST_POSTGRES_ADMIN is not set";
  testing::PostgresSession roles(*admin);
  // Roles belong to the whole server and not to a schema, so the schema's name is worked into the
  // role's to keep it apart from others.
  const std::string role = session_->schema() + "_reader";
  const std::string password = "Secreto-42-" + role;
  // The DROP clears a role left behind by a run that ended before its last line.
  roles.run("DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'");
  // The superuser's string names no password, so the reader's comes only from where the
  // cases put it.
  const std::string asReader = *admin + " user=" + role;

  // Asking for current_user shows that the login was made as the reader and not as the superuser
  // whose string it extends.
  PostgresRecordset withPassword(asReader + " password=" + password, "SELECT current_user::text");
  EXPECT_EQ(platform::toText(withPassword.fields().item(0).value()), platform::fromUtf8(role));

  testing::TemporaryFolder folder;
  const std::string passfile = folder.file("pgpass");
  // A line holds host, port, database, user and password, and an asterisk matches anything. The
  // stream is a temporary, so the file is written and closed by the end of this statement. The
  // mode set next matters too: libpq ignores a password file that group or others can access.
  std::ofstream(passfile) << "*:*:*:" << role << ':' << password << '\n';
  ::chmod(passfile.c_str(), 0600);
  PostgresRecordset fromFile(asReader + " passfile=" + passfile, "SELECT 1");
  EXPECT_FALSE(fromFile.eof());

  // Contains the real password, so the search for "Secreto" below would also find a message that
  // shows only a part of it.
  const std::string wrong = "Wrong-" + password;
  // The first string is well formed and carries a wrong password. The other two cannot be parsed,
  // one for its missing equals sign and one for its bad percent escape, which covers messages
  // about the connection string itself.
  const std::string withWrong[] = {asReader + " password=" + wrong, asReader + " password " + wrong,
                                   "postgresql://" + role + ":" + wrong + "@/postgres?host=%zz"};
  for (const auto& connection : withWrong) {
    const RuntimeError error = errorOf([&] { PostgresRecordset records(connection, "SELECT 1"); });
    EXPECT_EQ(error.number(), kSourceError);
    EXPECT_EQ(error.description().find(wrong), std::string::npos) << error.description();
    EXPECT_EQ(std::string(error.what()).find("Secreto"), std::string::npos);
  }
  roles.run("DROP ROLE " + role);
}

TEST_F(PostgresRecordsetTest, AConnectionLostMidPassEndsTheMoveWithTheServersMessage) {
  PostgresOptions options;
  options.batchRows = 2;
  PostgresRecordset records(server_, "SELECT pg_backend_pid(), g FROM generate_series(1, 10) g", options);
  // The process id comes from the recordset's own first record, so it is that connection's backend
  // that the session ends.
  const std::string backend = platform::toUtf8(platform::toText(records.fields().item(0).value()));
  EXPECT_EQ(session_->scalar("SELECT pg_terminate_backend(" + backend + ")::text"), "true");
  // Record 2 came with the first batch, so this move needs no server and succeeds on a dead
  // connection. The next one needs record 3 and has to fetch.
  records.moveNext();
  const auto started = std::chrono::steady_clock::now();
  const RuntimeError error = errorOf([&] { records.moveNext(); });
  // A lost connection has to be noticed as such, not waited on.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_EQ(error.number(), kSourceError);
  EXPECT_EQ(error.description(), "terminating connection due to administrator command");
  EXPECT_TRUE(records.eof());
  // The records read before stay; a move beyond them meets the same error again at once.
  records.moveFirst();
  EXPECT_EQ(records.fields().item(1).value().asLong(), 1);
  EXPECT_EQ(errorOf([&] { records.moveLast(0); }).description(), "terminating connection due to administrator command");
}

TEST_F(PostgresRecordsetTest, AServerThatStopsAnsweringIsGivenUpAfterTheReplyTimeout) {
  PostgresOptions options;
  options.batchRows = 2;
  options.replyTimeout = 300ms;
  PostgresRecordset records(server_, "SELECT pg_backend_pid() FROM generate_series(1, 10)", options);
  const pid_t backend = platform::toLong(records.fields().item(0).value());
  // A stopped process keeps its connection open, so the client meets silence and not an error. The
  // signal goes to a process of this machine, so the server has to run here. The guard below is
  // declared after `records` and so destroyed before it: the backend runs again by the time the
  // recordset closes.
  ASSERT_EQ(::kill(backend, SIGSTOP), 0);
  // The server process goes on again however the test ends.
  const std::unique_ptr<const pid_t, void (*)(const pid_t*)> resume(&backend,
                                                                    [](const pid_t* pid) { ::kill(*pid, SIGCONT); });
  // Still within the first batch of two; only the following move waits for the stopped server.
  records.moveNext();
  const auto started = std::chrono::steady_clock::now();
  const RuntimeError error = errorOf([&] { records.moveNext(); });
  const auto waited = std::chrono::steady_clock::now() - started;
  // The lower bound shows that the whole timeout was waited out; the upper one leaves room for a
  // slow machine.
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 5s);
  EXPECT_EQ(error.description(), "the server did not reply within 300 milliseconds");
}

TEST_F(PostgresRecordsetTest, TheServerCancelsACommandPastTheStatementTimeoutWithItsOwnMessage) {
  PostgresOptions options;
  options.statementTimeout = 200ms;
  // The constructor fetches the first batch, so a query that is slow to give its first row fails
  // there.
  const RuntimeError error = errorOf([&] { PostgresRecordset records(server_, "SELECT pg_sleep(5)", options); });
  EXPECT_EQ(error.number(), kSourceError);
  EXPECT_EQ(error.description(), "canceling statement due to statement timeout");
}

TEST_F(PostgresRecordsetTest, TheTimeLimitHoldsForTheWholeQueryNotForEachFetch) {
  PostgresOptions options;
  options.batchRows = 1;
  options.statementTimeout = 600ms;
  // Each fetch of one row sleeps a quarter of a second, well within the limit; ten of them
  // are not.
  PostgresRecordset records(server_, "SELECT i, pg_sleep(0.25) FROM generate_series(1, 10) i", options);
  // Going to the last record fetches all that remain, one trip each. Rows are due at about 250,
  // 500 and 750 milliseconds, so the limit of 600 falls during the third.
  const RuntimeError error = errorOf([&] { records.moveLast(0); });
  EXPECT_EQ(error.number(), kSourceError);
  // Either the server or the recordset may be the one to notice the limit, and each has its own
  // wording.
  EXPECT_TRUE(error.description() == "canceling statement due to statement timeout" ||
              error.description() == "the query was stopped at its time limit of 600 milliseconds")
      << error.description();
  // About two records fit within the limit; the bound leaves one to spare but would fail if the
  // limit started again with each fetch.
  EXPECT_LT(records.keptRecords().size(), 4u);
}

TEST_F(PostgresRecordsetTest, ACommandStillRunningIsCancelledWhenTheRecordsetGivesUp) {
  PostgresOptions options;
  // Far longer than the reply timeout, so it is the recordset that gives up and not the server
  // that stops the command.
  options.statementTimeout = 60s;
  options.replyTimeout = 300ms;
  // The session is known by a name of its own, as the command it runs is a FETCH.
  const std::string marker = "cancel_" + session_->schema();
  const RuntimeError error = errorOf(
      [&] { PostgresRecordset records(server_ + " application_name=" + marker, "SELECT 1, pg_sleep(60)", options); });
  EXPECT_EQ(error.description(), "the server did not reply within 300 milliseconds");
  // The server is told to stop: the sleeping backend ends within moments, where without the
  // cancel it would sleep on for a minute after its client left.
  const std::string active =
      "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND application_name = '" + marker + "'";
  // Well short of the query's 60 seconds, so a sleep that merely ran to its end cannot pass for a
  // cancelled one.
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (session_->scalar(active) != "0" && std::chrono::steady_clock::now() < until)
    session_->run("SELECT pg_sleep(0.05)");
  // Asked once more after the loop, which also ends when the time is up with the backend still
  // active.
  EXPECT_EQ(session_->scalar(active), "0");
}

TEST_F(PostgresRecordsetTest, ARoleThatCouldWriteServerFilesIsRefusedUnlessAccepted) {
  const auto admin = testing::testServerAdmin();
  if (!admin) GTEST_SKIP() << "no superuser connection to the test server: TESSIL_TEST_POSTGRES_ADMIN is not set";
  testing::PostgresSession roles(*admin);
  const std::string member = session_->schema() + "_signaller";
  // A plain login role whose one special right is the membership, so the refusal can only be about
  // that.
  roles.run("DROP ROLE IF EXISTS " + member + "; CREATE ROLE " + member + " LOGIN PASSWORD 'Signal-1'; GRANT " +
            "pg_signal_backend TO " + member);
  const struct {
    const char* what;
    std::string conninfo;
    std::string finding;
  } cases[] = {
      {"a superuser", *admin, "is a superuser:"},
      {"a member of pg_signal_backend", *admin + " user=" + member + " password=Signal-1",
       "is a member of pg_signal_backend:"},
  };
  // Each connection is tried twice with the same query: refused by default, with a message naming
  // the option that accepts the role, then opened once the option is set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RuntimeError error = errorOf([&] { PostgresRecordset records(c.conninfo, "SELECT 1, 2"); });
    EXPECT_EQ(error.number(), kSourceError);
    EXPECT_NE(error.description().find(c.finding), std::string::npos) << error.description();
    EXPECT_NE(error.description().find("--allow-privileged-role"), std::string::npos);
    PostgresOptions accepted;
    accepted.allowPrivilegedRole = true;
    PostgresRecordset records(c.conninfo, "SELECT 1, 2", accepted);
    EXPECT_EQ(platform::toLong(records.fields().item(1).value()), 2);
  }
  roles.run("DROP ROLE " + member);
}

TEST_F(PostgresRecordsetTest, ParametersGoApartFromTheQueryAndTakeTheTypeTheirPlaceAsks) {
  platform::PostgresOptions options;
  // A bigint compared with an integral double, a text holding a quote.
  options.parameters = {4.0e12, std::string("it's"), int64_t{-3}};
  PostgresRecordset records(
      server_, "SELECT $2 || '!', $3::integer FROM (VALUES (5000000000000::bigint)) AS v(x) WHERE x >= $1", options);
  ASSERT_FALSE(records.eof());
  EXPECT_EQ(records.fields().item(0).value().asString(), u"it's!");
  EXPECT_EQ(records.fields().item(1).value().asLong(), -3);

  options.reducer = nullptr;
  // Spliced into the query, this text would close the call and start another statement. Sent apart
  // it is a plain value, and length counts its 27 characters.
  options.parameters = {std::string("x'); DROP TABLE nothing; --")};
  PostgresRecordset text(server_, "SELECT length($1)", options);
  EXPECT_EQ(text.fields().item(0).value().asLong(), 27);
}

}  // namespace
}  // namespace tessil
