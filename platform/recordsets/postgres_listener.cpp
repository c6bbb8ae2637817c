// LISTEN on a PostgreSQL connection, and the wait for its notifications.
#include "platform/recordsets/postgres_listener.h"

#include <poll.h>

#include <cerrno>
#include <string_view>

#include "platform/recordsets/libpq_library.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// Bounds the whole wait for the reply to LISTEN, however many polls it takes; making the
// connection has its own limit in connect_timeout.
constexpr std::chrono::seconds kReplyTimeout{10};

// Without a newline, find gives npos and the whole message stays. "ERROR:  permission denied"
// followed by a detail line becomes "permission denied".
std::string firstLine(std::string_view message) {
  message = message.substr(0, message.find('\n'));
  for (std::string_view severity : {"FATAL:  ", "ERROR:  "})
    if (message.substr(0, severity.size()) == severity) message.remove_prefix(severity.size());
  while (!message.empty() && (message.back() == ' ' || message.back() == '\r')) message.remove_suffix(1);
  return std::string(message);
}

}  // namespace

// Also runs when the constructor raises after connection_ is set, since members already built are
// destroyed then.
void PostgresListener::ConnectionFinish::operator()(pg_conn* connection) const { libpq().PQfinish(connection); }

PostgresListener::PostgresListener(const std::string& conninfo, const std::string& channel) {
  // As for a recordset: libpq's complaint about a malformed string may quote the password.
  char* parseError = nullptr;
  // Parsed only to learn whether the string is valid; the connection below is given the original
  // text.
  PQconninfoOption* parsed = libpq().PQconninfoParse(conninfo.c_str(), &parseError);
  if (parseError != nullptr) libpq().PQfreemem(parseError);
  if (parsed == nullptr) raiseError(ErrorNumber::RecordsetSourceError, "the connection string is not valid");
  libpq().PQconninfoFree(parsed);
  // The defaults before dbname give way to the host's string; the encoding after it is ours.
  const char* const keywords[] = {"connect_timeout", "keepalives",      "application_name",
                                  "dbname",          "client_encoding", nullptr};
  const char* const values[] = {"10", "1", "tessil", conninfo.c_str(), "UTF8", nullptr};
  // The final 1 lets libpq expand dbname as a whole connection string instead of taking it as a
  // database's name.
  connection_.reset(libpq().PQconnectdbParams(keywords, values, 1));
  // A failed connection still gives an object, which holds the message read below; null means that
  // libpq could not allocate one.
  if (!connection_) raiseError(ErrorNumber::OutOfMemory);
  pg_conn* connection = connection_.get();
  if (libpq().PQstatus(connection) != CONNECTION_OK)
    raiseError(ErrorNumber::RecordsetSourceError, firstLine(libpq().PQerrorMessage(connection)));

  // Quoting keeps the case and doubles inner quotes: a"B becomes "a""B". A NOTIFY must therefore
  // name the channel in the same case.
  char* quoted = libpq().PQescapeIdentifier(connection, channel.data(), channel.size());
  if (quoted == nullptr) raiseError(ErrorNumber::RecordsetSourceError, firstLine(libpq().PQerrorMessage(connection)));
  const std::string command = "LISTEN " + std::string(quoted);
  libpq().PQfreemem(quoted);
  if (libpq().PQsendQuery(connection, command.c_str()) == 0)
    raiseError(ErrorNumber::RecordsetSourceError, firstLine(libpq().PQerrorMessage(connection)));
  // A server that takes the connection but never answers is given up, not waited for.
  const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
  bool listening = false;
  std::string failure;
  for (;;) {
    while (libpq().PQisBusy(connection)) {
      // Rounded up, so that 0.4 ms left polls for 1 ms instead of counting as run out. A poll
      // interrupted by a signal falls through to the read and comes round again with the time that
      // is left.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd watched{descriptor(), POLLIN, 0};
      if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) == 0)
        raiseError(ErrorNumber::RecordsetSourceError, "the server did not answer LISTEN in time");
      if (libpq().PQconsumeInput(connection) == 0)
        raiseError(ErrorNumber::RecordsetSourceError, firstLine(libpq().PQerrorMessage(connection)));
    }
    // Results are taken until null, because libpq accepts no further command before that. PQisBusy
    // was false, so this call does not block.
    PGresult* result = libpq().PQgetResult(connection);
    if (result == nullptr) break;
    if (libpq().PQresultStatus(result) == PGRES_COMMAND_OK)
      listening = true;
    else if (failure.empty())
      failure = firstLine(libpq().PQresultErrorMessage(result));
    libpq().PQclear(result);
  }
  // Raised only after the loop, when each result has been cleared; failure holds its own copy of
  // the first error's text.
  if (!listening || !failure.empty())
    raiseError(ErrorNumber::RecordsetSourceError,
               failure.empty() ? firstLine(libpq().PQerrorMessage(connection)) : failure);
}

PostgresListener::~PostgresListener() = default;

int PostgresListener::descriptor() const { return libpq().PQsocket(connection_.get()); }

// PQnotifies only looks at input already read, so PQconsumeInput must come first. The queue is
// emptied, so several notifications count as one wake-up.
bool PostgresListener::takeNotifications() {
  pg_conn* connection = connection_.get();
  if (libpq().PQconsumeInput(connection) == 0 || libpq().PQstatus(connection) != CONNECTION_OK)
    raiseError(ErrorNumber::RecordsetSourceError, firstLine(libpq().PQerrorMessage(connection)));
  bool heard = false;
  while (PGnotify* notification = libpq().PQnotifies(connection)) {
    heard = true;
    libpq().PQfreemem(notification);
  }
  return heard;
}

bool PostgresListener::wait(std::chrono::milliseconds timeout) {
  // Looks before polling: a notification libpq has already buffered, perhaps along with the reply
  // to LISTEN, would not make the socket readable again.
  if (takeNotifications()) return true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{descriptor(), POLLIN, 0};
    // The cap keeps the count within poll's int: 1 << 30 ms is about 12 days, and a longer timeout
    // goes round the loop again against the same deadline.
    const int ready = ::poll(&watched, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
    if (ready < 0 && errno != EINTR) raiseError(ErrorNumber::RecordsetSourceError, "cannot wait for the server");
    // A hang-up or an error on the socket shows as a lost connection when the input is read.
    if (ready > 0 && takeNotifications()) return true;
  }
}

}  // namespace tessil::platform
