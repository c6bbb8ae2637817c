// A recordset over the result of a query on a PostgreSQL server.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/recordsets/recordset.h"

struct pg_conn;
struct pg_result;

namespace tessil::platform {

/// How a PostgreSQL recordset talks to its server.
struct PostgresOptions {
  /// Records fetched per round trip; memory holds at most one batch.
  int32_t batchRows = 1000;
  /// How long the server may work on one command before it cancels it itself.
  std::chrono::milliseconds statementTimeout{30000};
  /// How long to wait for any reply before giving the connection up; longer than the
  /// statement timeout, so that a working server answers with its own message first.
  std::chrono::milliseconds replyTimeout{35000};
};

/// The records of one query, run in a read-only transaction through a scrollable cursor
/// that is fetched in batches: memory stays bounded, a pass over n records costs about
/// n / batchRows round trips, and moving to the last record fetches that record alone.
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
class PostgresRecordset : public Recordset {
 public:
  /// Connects, opens the cursor and fetches the first batch; the new recordset stands on
  /// the first record.
  PostgresRecordset(const std::string& connectionString, const std::string& sql, PostgresOptions options = {});
  ~PostgresRecordset() override;

  void moveFirst() override;
  void moveLast(int32_t options = 0) override;
  void moveNext() override;
  bool eof() const override { return pastEnd_; }

  /// Commands exchanged with the server since the connection opened, one round trip each.
  uint64_t roundTrips() const noexcept { return roundTrips_; }

 protected:
  int16_t fieldCount() const override { return fieldCount_; }
  Variant currentValue(int16_t ordinal) const override;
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

  /// Sends one command and waits for all its results; returns the last. A failing
  /// result, a lost connection or no reply in time raises error 3146.
  Result exchange(Protocol protocol, const std::string& command);
  /// Replaces the batch in hand with the rows `command` fetches; false when it has none.
  bool fetch(Protocol protocol, const std::string& command, bool startsAtFirst, bool endsAtLast);
  void waitForReply(std::chrono::steady_clock::time_point deadline);
  /// Why the connection was lost: the server's own farewell when it sent one, else libpq's.
  std::string lostConnectionMessage() const;
  [[noreturn]] void raiseConnectionError(const std::string& message);

  PostgresOptions options_;
  // A server's notice that it is ending the connection, heard during the current exchange;
  // the connection's notice receiver writes it, so it must outlive the connection.
  std::string farewell_;
  std::unique_ptr<pg_conn, ConnectionFinish> connection_;
  Result batch_;
  int batchRow_ = 0;
  // What is known of the batch in hand: whether it begins at the first record and
  // whether it ends at the last one.
  bool batchStartsAtFirst_ = false;
  bool batchEndsAtLast_ = false;
  bool pastEnd_ = true;
  int16_t fieldCount_ = 0;
  std::vector<std::string> fieldNames_;
  uint64_t roundTrips_ = 0;
  std::string fetchNext_;
  std::string fetchFirst_;
};

}  // namespace tessil::platform
