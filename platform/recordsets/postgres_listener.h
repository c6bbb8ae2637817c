// A connection to a PostgreSQL server that listens for notifications on one channel.
#pragma once

#include <chrono>
#include <memory>
#include <string>

struct pg_conn;

namespace tessil::platform {

/// Listens on `channel` of the server `conninfo` names (libpq's keywords or a URI): the
/// connection runs LISTEN with the channel's name quoted as an identifier, so any name is
/// one channel and nothing else. A session that sends NOTIFY on the channel (or
/// pg_notify) wakes wait(). Connecting gives up after 10 seconds unless the string says
/// otherwise; a password is never part of an error. Error 3146 with the server's or libpq's
/// message when the connection cannot be made, the channel is refused, or the connection
/// is lost.
class PostgresListener {
 public:
  PostgresListener(const std::string& conninfo, const std::string& channel);
  ~PostgresListener();
  PostgresListener(const PostgresListener&) = delete;
  PostgresListener& operator=(const PostgresListener&) = delete;

  /// Waits at most `timeout` (none: only looks) for a notification on the channel; true
  /// when one or more have come since the last call, all of them taken.
  bool wait(std::chrono::milliseconds timeout);
  /// The connection's socket, readable when something came: a host's loop may watch it.
  int descriptor() const;

 private:
  struct ConnectionFinish {
    void operator()(pg_conn* connection) const;
  };
  /// Reads what the server sent; true when a notification was among it.
  bool takeNotifications();

  std::unique_ptr<pg_conn, ConnectionFinish> connection_;
};

}  // namespace tessil::platform
