// SQLite files and PostgreSQL schemas for the recordset tests.
#include "tests/support/test_databases.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace tessil::testing {

namespace {

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string pointsScript(int32_t count, const std::string& table) {
  // generate_series includes its upper end, hence count - 1: a count of 3 gives (0, 0), (1000, 1),
  // (2000, 2). y starts again from 0 at i = 97.
  return "CREATE TABLE " + table +
         " (x INTEGER, y DOUBLE PRECISION);"
         " INSERT INTO " +
         table + " SELECT i * 1000, i % 97 FROM generate_series(0, " + std::to_string(count - 1) + ") AS g(i);";
}

}  // namespace

void runSqliteScript(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // A failed open usually still hands back a handle, which holds the message and has to be
    // closed; it is null only when SQLite could not allocate it.
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(message);
  }
  char* error = nullptr;
  // Execution stops at the first statement that fails; earlier ones stay in effect unless the
  // script opened a transaction itself.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The text is copied first because the next two calls release the memory it may live in.
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    sqlite3_close(db);
    throw std::runtime_error(message);
  }
  sqlite3_close(db);
}

void writeSqlitePoints(const std::string& path, int32_t count) {
  // The recursion starts at 0 and adds i + 1 while that is below the count: for 3 it yields 0, 1,
  // 2 and stops.
  runSqliteScript(path,
                  "CREATE TABLE points (x INTEGER, y REAL);"
                  "WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < " +
                      std::to_string(count) + ") INSERT INTO points SELECT i * 1000, i % 97 FROM g;");
}

std::optional<std::string> testServer() { return environment("TESSIL_TEST_POSTGRES"); }
std::optional<std::string> testServerAdmin() { return environment("TESSIL_TEST_POSTGRES_ADMIN"); }
std::optional<std::string> disposableServer() { return environment("TESSIL_TEST_POSTGRES_DISPOSABLE"); }
std::optional<std::string> disposableServerControl() { return environment("TESSIL_TEST_POSTGRES_DISPOSABLE_CONTROL"); }

// The lock is the control program itself: every test that may stop the server opens it
// anyway, and a lock on it is released by the kernel however the test ends.
DisposableServerLease::DisposableServerLease() {
  const auto control = disposableServerControl();
  if (!control) return;
  // Close-on-exec keeps programs the test launches from inheriting the descriptor, which would
  // hold the lock after the test had closed its own.
  descriptor_ = ::open(control->c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) throw std::runtime_error("cannot open " + *control);
  // The call blocks until the lock is free; a signal can interrupt the wait, and then it is simply
  // tried again.
  while (::flock(descriptor_, LOCK_EX) != 0)
    if (errno != EINTR) throw std::runtime_error("cannot lock " + *control);
}

DisposableServerLease::~DisposableServerLease() {
  // Closing the descriptor gives up the lock; it is still -1 when there was no control program to
  // lock.
  if (descriptor_ >= 0) ::close(descriptor_);
}

PostgresSession::PostgresSession(const std::string& connectionString)
    : connection_(PQconnectdb(connectionString.c_str())) {
  // A failed connection still has an object to release, and the destructor does not run when a
  // constructor throws, so it is finished here, after its message is copied.
  if (PQstatus(connection_) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(connection_);
    PQfinish(connection_);
    throw std::runtime_error(message);
  }
  // By default libpq prints notices to stderr, such as the one for dropping a schema that does not
  // exist.
  PQsetNoticeProcessor(
      connection_, [](void*, const char*) {}, nullptr);
  static std::atomic<int> sessions{0};
  // The process id separates tests running side by side and the counter separates sessions within
  // one process, as in test_4711_0 and test_4711_1.
  schema_ = "test_" + std::to_string(::getpid()) + "_" + std::to_string(sessions++);
  // A process that died before its destructor may have left a schema under a reused process id, so
  // the name is cleared before it is created.
  run("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_ + "; SET search_path TO " + schema_);
}

PostgresSession::~PostgresSession() {
  // The outcome is ignored rather than passed through run(), whose exception must not leave a
  // destructor.
  PQclear(PQexec(connection_, ("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE").c_str()));
  PQfinish(connection_);
}

void PostgresSession::run(const std::string& sql) {
  PGresult* result = PQexec(connection_, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  // The message belongs to the result, so it is copied before PQclear. For several statements in
  // `sql`, the result is that of the last one executed.
  const std::string message = PQresultErrorMessage(result);
  PQclear(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(message);
}

std::string PostgresSession::scalar(const std::string& sql) {
  PGresult* result = PQexec(connection_, sql.c_str());
  // A query that succeeds without rows also ends here, with nothing after "no value: ".
  if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) < 1) {
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    throw std::runtime_error("no value: " + message);
  }
  // An SQL NULL comes back as an empty string, indistinguishable from empty text.
  std::string value = PQgetvalue(result, 0, 0);
  PQclear(result);
  return value;
}

// The script creates the table, so a second call in the same session throws unless `points` was
// dropped in between.
void PostgresSession::writePoints(int32_t count) { run(pointsScript(count, schema_ + ".points")); }

}  // namespace tessil::testing
