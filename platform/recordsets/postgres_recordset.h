// A recordset over the result of a query on a PostgreSQL server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/recordsets/bound_value.h"
#include "platform/recordsets/kept_recordset.h"
#include "platform/recordsets/query_cancel.h"
#include "platform/recordsets/row_reducer.h"

struct pg_conn;
struct pg_result;

namespace tessil::platform {

/// How a PostgreSQL recordset talks to its server.
struct PostgresOptions {
  /// Records fetched per round trip.
  int32_t batchRows = 1000;
  /// How long the query may work, counted from its start over every command that reads
  /// it; the server is told what is left of it before each.
  std::chrono::milliseconds statementTimeout{30000};
  /// How long to wait for any reply before giving the connection up, and how far past the
  /// query's time limit; longer than the statement timeout, so that a working server
  /// answers with its own message first.
  std::chrono::milliseconds replyTimeout{35000};
  /// When set, the server returns only the rows the reducer would keep.
  RowReducerRef reducer;
  /// What is kept of the rows; under a reducer the count of records is the reducer's to bound.
  RecordLimits limits;
  /// A role that can write server files, run server programs or signal other sessions (a
  /// superuser, or a member of pg_write_server_files, pg_execute_server_program or
  /// pg_signal_backend) is refused unless this is set: a read-only transaction does not
  /// stop what such a role's query can do.
  bool allowPrivilegedRole = false;
  /// The query's parameters ($1, $2 ...), sent apart from its text with the statement that
  /// opens its cursor; the server gives each the type its place in the query asks for.
  /// Not with a reducer or a row sink.
  std::vector<BoundValue> parameters;
  /// When set, the statement runs once as it is, without a cursor (so the server may plan
  /// it in parallel), and each row goes here as it arrives, its fields as doubles (NaN for
  /// a NULL or a value that is not a number), instead of being kept: the recordset has no
  /// records, and the client holds one row at a time.
  std::function<void(std::span<const double>)> rowSink;
  /// When set, another thread can stop the query with it: the server is told to cancel the
  /// statement, and the recordset raises error 18.
  std::shared_ptr<QueryCancel> cancel;
};

/// The records of one query, run in a read-only transaction through a cursor that is
/// fetched in batches as the moves first need them (see KeptRecordset): a pass over n
/// records costs about n / batchRows round trips, the query runs once, and once its last
/// row is read the connection is closed.
///
/// With a reducer, the server reduces, in one read-only snapshot and three round trips: a
/// scrollable cursor over the query gives its first and last rows and their count; the
/// reducer's statement (RowReducer::inSql) numbers the query's rows and groups them, giving
/// for each group the numbers of its first, last, first lowest and first highest rows; and
/// those rows are fetched from the cursor by number and given to the reducer, which keeps
/// them. Those four are a group's only where its rows are consecutive, as the columns of a
/// query in x order are; of any other group (passed more than once, or split by rows the
/// reducer keeps as they are) every row from its first to its last is fetched, and the
/// reducer chooses among them. Where those are too many, the third round trip is instead
/// the reducer's statement that returns the rows it keeps of each run. A query whose two
/// readings differ in their count of rows (a volatile function) raises error 3146 rather
/// than being reduced from both, as does one whose rows fetched by number hold another y
/// than the reading that numbered them gave (a volatile value): the records are always
/// the reduction of one reading. Where the reducer has no statements for the query (its
/// fields are not of types whose conversion SQL reproduces exactly: smallint, integer,
/// bigint, double precision, numeric; or they have no distinct names), the rows come
/// through the cursor and the reducer chooses among them here.
///
/// Before the query runs, the session's role is checked (see allowPrivilegedRole) in the
/// same round trip that opens the transaction. Whatever way the recordset gives up on the
/// server (an error, its time limit, its destruction), a command still running there is
/// cancelled before the connection closes, so no backend goes on with the query.
///
/// The connection string is libpq's (keywords or a URI). A password comes from it or from
/// the user's password file; it is never part of an error. Connecting gives up after 10
/// seconds unless the string says otherwise, and no reply is waited for longer than the
/// reply timeout, so a lost server ends a move with an error instead of a hang.
///
/// Values: smallint, integer, bigint and oid are Longs where they fit in 32 bits and
/// Doubles where they do not; real, double precision and numeric are Doubles; boolean is
/// a Boolean; NULL is Null; bytea a BinaryValue; anything else its text. A server error, a
/// refused connection or a lost one raises error 3146 with the server's (or libpq's)
/// message.
class PostgresRecordset : public KeptRecordset {
 public:
  /// Connects, opens the cursor and fetches the first batch (or reduces); the new
  /// recordset stands on the first record.
  PostgresRecordset(const std::string& connectionString, const std::string& sql, PostgresOptions options = {});
  ~PostgresRecordset() override;

  /// Commands exchanged with the server since the connection opened, one round trip each.
  uint64_t roundTrips() const noexcept { return roundTrips_; }

 protected:
  bool readMore() override;
  std::string fieldName(int16_t ordinal) const override { return fieldNames_[static_cast<std::size_t>(ordinal)]; }

 private:
  struct ConnectionFinish {
    void operator()(pg_conn* connection) const;
  };
  struct ResultClear {
    void operator()(pg_result* result) const;
  };
  using Result = std::unique_ptr<pg_result, ResultClear>;

  enum class Protocol { Simple, Extended };

  /// Sends one command and waits for all its results; returns the last. Through the
  /// extended protocol the query's parameters go with it. A failing
  /// result, a lost connection or no reply in time raises error 3146.
  Result exchange(Protocol protocol, const std::string& command);
  /// Sends the commands in one pipeline, each through the extended protocol, and waits for
  /// all their results; returns the last result of each. Errors as for exchange.
  std::vector<Result> exchangePipeline(const std::vector<std::string>& commands);
  /// The same, handing each command's last result to `received` as it arrives.
  void exchangePipeline(const std::vector<std::string>& commands,
                        const std::function<void(std::size_t, Result)>& received);
  void waitForReply(std::chrono::steady_clock::time_point deadline);
  /// When the reply to a command sent now must have come: the reply timeout, and no later
  /// than the reply timeout's margin past the query's time limit.
  std::chrono::steady_clock::time_point replyDeadline() const;
  /// `SET LOCAL statement_timeout` to what is left of the query's time; error 3146 when
  /// nothing is.
  std::string timeLeftCommand();
  /// The statement that fails, marked, when the session's role is privileged (unless allowed).
  std::string roleCheck() const;
  /// Raises the refusal of a privileged role when `error` is that check's failure.
  void explainRoleCheck(const RuntimeError& error) const;
  /// Why the connection was lost: the server's own farewell when it sent one, else libpq's.
  std::string lostConnectionMessage() const;
  [[noreturn]] void raiseConnectionError(const std::string& message);

  /// Takes the field count and names from `result`, from field `first` on.
  void learnFields(pg_result* result, int first);
  /// Reads row `row` of `result`, from field `first` on.
  void readRow(pg_result* result, int row, int first, KeptRow& into) const;
  void reduce(const std::string& sql, RowReducer& reducer);
  /// Runs `sql` at once, each row to the options' sink.
  void runToSink(const std::string& sql);
  /// The reducer's statements over the query, whose first row is `first`, or nothing when
  /// its reduction cannot be had in SQL.
  std::optional<SqlReduction> reductionSql(const std::string& sql, pg_result* first, const RowReducer& reducer) const;
  /// Fetches from the cursor the rows of these spans of positions (from 1, both ends
  /// included) in their order, through the reducer; false, and nothing fetched, when they
  /// are too many to fetch.
  /// `expectedY` holds, by position, the y the grouping's reading gave the rows it named:
  /// a fetched row whose field `yField` holds another means the readings differ (error 3146).
  bool fetchSpans(std::vector<std::pair<int64_t, int64_t>> spans, RowReducer& reducer,
                  const std::unordered_map<int64_t, double>& expectedY, int16_t yField);
  /// Appends the rows the reducer's `runs` statement keeps (SqlReduction::runs), each
  /// checked against the y the numbering reading gave it.
  void keepRunsFoundInSql(const std::string& runs, int16_t yField);
  /// Error 3146 unless field `yField` of `row` is a number equal to `expected`: the value
  /// another reading of the query gave the same row.
  void checkSameReading(const KeptRow& row, int16_t yField, double expected) const;
  /// Appends every row of `result`, from field `first` on.
  void keepRows(pg_result* result, int first);

  PostgresOptions options_;
  std::chrono::steady_clock::time_point queryStarted_;
  // A server's notice that it is ending the connection, heard during the current exchange;
  // the connection's notice receiver writes it, so it must outlive the connection.
  std::string farewell_;
  std::unique_ptr<pg_conn, ConnectionFinish> connection_;
  bool cursorOpen_ = false;
  uint64_t roundTrips_ = 0;
  std::string fetchNext_;
  std::vector<std::string> fieldNames_;
  KeptRow row_;
};

}  // namespace tessil::platform
