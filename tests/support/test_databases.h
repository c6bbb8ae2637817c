// Real databases for recordset tests: SQLite files the tests write, schemas on the test server.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace tessil::testing {

/// Creates (or extends) the SQLite database at `path` by running `sql`, a script of any
/// number of statements. Throws std::runtime_error with SQLite's message on failure.
void runSqliteScript(const std::string& path, const std::string& sql);

/// Writes `count` records (x, y) into table `points` of a new SQLite file at `path`, with
/// x = 1000 * i and y = i % 97 for i from 0.
void writeSqlitePoints(const std::string& path, int32_t count);

/// The connection string of the test server, or nothing when no server was started for
/// the tests (TESSIL_TEST_POSTGRES unset).
std::optional<std::string> testServer();
/// The same server as its superuser, for set-up the tests' own role may not do
/// (TESSIL_TEST_POSTGRES_ADMIN).
std::optional<std::string> testServerAdmin();
/// The connection string of the server a test may stop, and the program that starts and
/// stops it (TESSIL_TEST_POSTGRES_DISPOSABLE and ..._CONTROL).
std::optional<std::string> disposableServer();
std::optional<std::string> disposableServerControl();

/// Held by a test for as long as it stops and starts the disposable server. Tests run side
/// by side in separate processes, and one's stop must not fall inside another's use of the
/// server, nor two starts meet. Waits until no other test holds it; a no-op without a
/// disposable server.
class DisposableServerLease {
 public:
  DisposableServerLease();
  ~DisposableServerLease();
  DisposableServerLease(const DisposableServerLease&) = delete;
  DisposableServerLease& operator=(const DisposableServerLease&) = delete;

 private:
  int descriptor_ = -1;
};

/// A connection of the test's own, with a schema that only this test process uses: tables
/// made through it do not meet those of tests running at the same time. The schema is
/// dropped when the session ends.
class PostgresSession {
 public:
  explicit PostgresSession(const std::string& connectionString);
  ~PostgresSession();
  PostgresSession(const PostgresSession&) = delete;
  PostgresSession& operator=(const PostgresSession&) = delete;

  /// The schema's name, for qualifying tables in queries.
  const std::string& schema() const noexcept { return schema_; }
  /// Runs `sql` with the schema first on the search path; throws std::runtime_error with
  /// the server's message on failure.
  void run(const std::string& sql);
  /// The first column of the first row of `sql`'s result, as text.
  std::string scalar(const std::string& sql);
  /// Writes `count` records (x, y) into table `points` of the schema, as writeSqlitePoints.
  void writePoints(int32_t count);

 private:
  pg_conn* connection_;
  std::string schema_;
};

}  // namespace tessil::testing
