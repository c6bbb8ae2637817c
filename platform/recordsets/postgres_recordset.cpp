// Reading a PostgreSQL query result through a scrollable cursor, one batch at a time.
#include "platform/recordsets/postgres_recordset.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/recordsets/libpq_library.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid), fixed since long ago.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// The cursor's name is ours; the host's query is the only outside text sent, and it goes
// through the extended protocol, which runs exactly one statement.
constexpr std::string_view kCursor = "tessil_records";

// libpq's own messages run over several lines, the first saying what happened and the
// rest guessing why; a message the server sent keeps its severity in front.
std::string firstLine(std::string_view message) {
  message = message.substr(0, message.find('\n'));
  for (std::string_view severity : {"FATAL:  ", "ERROR:  ", "PANIC:  "})
    if (message.substr(0, severity.size()) == severity) message.remove_prefix(severity.size());
  while (!message.empty() && (message.back() == ' ' || message.back() == '\r')) message.remove_suffix(1);
  return std::string(message);
}

// Notices are not errors and nothing is logged, with one exception: a server that ends the
// connection itself (shutting down at once, or crashing) says so in a warning of class 57,
// operator intervention, before it closes the socket. That is the reason a lost connection
// reports, rather than libpq's "server closed the connection unexpectedly".
void keepFarewell(void* farewell, const PGresult* notice) {
  const char* state = libpq().PQresultErrorField(notice, PG_DIAG_SQLSTATE);
  const char* message = libpq().PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
  if (state != nullptr && message != nullptr && std::string_view(state).substr(0, 2) == "57")
    *static_cast<std::string*>(farewell) = message;
}

std::string seconds(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  return count % 1000 == 0 ? std::to_string(count / 1000) + " seconds" : std::to_string(count) + " milliseconds";
}

Variant integerText(std::string_view text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return Variant::string(fromUtf8(text));
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
    return Variant::longInteger(static_cast<int32_t>(value));
  return Variant::real(static_cast<double>(value));
}

Variant realText(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A numeric beyond the double range stays text; converting it gives the runtime's own
  // answer (overflow, or zero for a value too small).
  if (ec != std::errc() || end != text.data() + text.size()) return Variant::string(fromUtf8(text));
  return Variant::real(value);
}

Variant byteaText(const char* text) {
  std::size_t length = 0;
  unsigned char* bytes = libpq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
  if (bytes == nullptr) raiseError(ErrorNumber::OutOfMemory);
  std::vector<uint8_t> copy(bytes, bytes + length);
  libpq().PQfreemem(bytes);
  return Variant::object(std::make_shared<BinaryValue>(std::move(copy)));
}

}  // namespace

void PostgresRecordset::ConnectionFinish::operator()(pg_conn* connection) const { libpq().PQfinish(connection); }

void PostgresRecordset::ResultClear::operator()(pg_result* result) const { libpq().PQclear(result); }

PostgresRecordset::PostgresRecordset(const std::string& connectionString, const std::string& sql,
                                     PostgresOptions options)
    : options_(options) {
  if (options_.batchRows < 1) raiseError(ErrorNumber::InvalidPropertyValue);
  // libpq's own complaint about a malformed string quotes pieces of it, which may be the
  // password; a malformed string is reported without them.
  char* parseError = nullptr;
  PQconninfoOption* parsed = libpq().PQconninfoParse(connectionString.c_str(), &parseError);
  if (parseError != nullptr) libpq().PQfreemem(parseError);
  if (parsed == nullptr) raiseError(ErrorNumber::RecordsetSourceError, "the connection string is not valid");
  libpq().PQconninfoFree(parsed);

  // Keywords before dbname are defaults that the host's string overrides; those after it
  // are ours to keep. The keepalives and the user timeout apply to TCP connections.
  const char* const keywords[] = {"connect_timeout", "keepalives",     "keepalives_idle", "keepalives_interval",
                                  "keepalives_count", "tcp_user_timeout", "application_name", "dbname",
                                  "client_encoding",  nullptr};
  const char* const values[] = {"10",    "1",   "5", "2", "3", "10000", "tessil", connectionString.c_str(),
                                "UTF8", nullptr};
  connection_.reset(libpq().PQconnectdbParams(keywords, values, 1));
  if (!connection_) raiseError(ErrorNumber::OutOfMemory);
  if (libpq().PQstatus(connection_.get()) != CONNECTION_OK)
    raiseError(ErrorNumber::RecordsetSourceError, firstLine(libpq().PQerrorMessage(connection_.get())));
  libpq().PQsetNoticeReceiver(connection_.get(), keepFarewell, &farewell_);

  const std::string cursor(kCursor);
  const std::string batch = std::to_string(options_.batchRows);
  fetchNext_ = "FETCH FORWARD " + batch + " FROM " + cursor;
  fetchFirst_ = "MOVE ABSOLUTE 0 IN " + cursor + "; " + fetchNext_;

  exchange(Protocol::Simple, "BEGIN TRANSACTION READ ONLY; SET LOCAL statement_timeout = " +
                                 std::to_string(options_.statementTimeout.count()));
  exchange(Protocol::Extended, "DECLARE " + cursor + " SCROLL CURSOR FOR " + sql);
  fetch(Protocol::Simple, fetchNext_, true, false);
  const int fields = libpq().PQnfields(batch_.get());
  fieldCount_ = static_cast<int16_t>(std::min(fields, static_cast<int>(std::numeric_limits<int16_t>::max())));
  for (int i = 0; i < fieldCount_; ++i) fieldNames_.emplace_back(libpq().PQfname(batch_.get(), i));
}

PostgresRecordset::~PostgresRecordset() = default;

void PostgresRecordset::raiseConnectionError(const std::string& message) {
  // A connection in an unknown state is given up: every later move says so at once.
  batch_.reset();
  connection_.reset();
  pastEnd_ = true;
  raiseError(ErrorNumber::RecordsetSourceError, message);
}

std::string PostgresRecordset::lostConnectionMessage() const {
  return farewell_.empty() ? firstLine(libpq().PQerrorMessage(connection_.get())) : farewell_;
}

void PostgresRecordset::waitForReply(std::chrono::steady_clock::time_point deadline) {
  pg_conn* connection = connection_.get();
  while (libpq().PQisBusy(connection)) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      raiseConnectionError("the server did not reply within " + seconds(options_.replyTimeout));
    pollfd socket{libpq().PQsocket(connection), POLLIN, 0};
    const int ready = ::poll(&socket, 1, static_cast<int>(std::min<int64_t>(left.count(), 60000)));
    if (ready < 0 && errno != EINTR) raiseConnectionError("waiting for the server failed");
    if (ready > 0 && libpq().PQconsumeInput(connection) == 0) raiseConnectionError(lostConnectionMessage());
  }
}

PostgresRecordset::Result PostgresRecordset::exchange(Protocol protocol, const std::string& command) {
  if (!connection_) raiseError(ErrorNumber::RecordsetSourceError, "the connection to the server was lost");
  pg_conn* connection = connection_.get();
  ++roundTrips_;
  farewell_.clear();
  const int sent = protocol == Protocol::Extended
                       ? libpq().PQsendQueryParams(connection, command.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                       : libpq().PQsendQuery(connection, command.c_str());
  if (sent == 0) raiseConnectionError(lostConnectionMessage());

  const auto deadline = std::chrono::steady_clock::now() + options_.replyTimeout;
  Result last;
  std::string failure;
  for (;;) {
    waitForReply(deadline);
    Result result(libpq().PQgetResult(connection));
    if (!result) break;
    const ExecStatusType status = libpq().PQresultStatus(result.get());
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
      if (failure.empty()) {
        const char* primary = libpq().PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
        failure = firstLine(primary != nullptr ? primary : libpq().PQresultErrorMessage(result.get()));
        if (failure.empty()) failure = firstLine(libpq().PQerrorMessage(connection));
      }
    } else {
      last = std::move(result);
    }
  }
  if (libpq().PQstatus(connection) != CONNECTION_OK)
    raiseConnectionError(failure.empty() ? lostConnectionMessage() : failure);
  if (!failure.empty()) {
    pastEnd_ = true;
    batch_.reset();
    raiseError(ErrorNumber::RecordsetSourceError, failure);
  }
  return last;
}

bool PostgresRecordset::fetch(Protocol protocol, const std::string& command, bool startsAtFirst, bool endsAtLast) {
  // The batch in hand goes first, so that two are never held at once.
  batch_.reset();
  pastEnd_ = true;
  batch_ = exchange(protocol, command);
  if (!batch_ || libpq().PQresultStatus(batch_.get()) != PGRES_TUPLES_OK)
    raiseError(ErrorNumber::RecordsetSourceError, "the server sent no rows for a fetch");
  const int rows = libpq().PQntuples(batch_.get());
  batchRow_ = 0;
  batchStartsAtFirst_ = startsAtFirst;
  batchEndsAtLast_ = endsAtLast || rows < options_.batchRows;
  pastEnd_ = rows == 0;
  return rows > 0;
}

void PostgresRecordset::moveFirst() {
  if (batch_ && batchStartsAtFirst_) {
    if (libpq().PQntuples(batch_.get()) == 0) raiseError(ErrorNumber::NoCurrentRecord);
    batchRow_ = 0;
    pastEnd_ = false;
    return;
  }
  if (!fetch(Protocol::Simple, fetchFirst_, true, false)) raiseError(ErrorNumber::NoCurrentRecord);
}

void PostgresRecordset::moveLast(int32_t) {
  if (batch_ && batchEndsAtLast_ && libpq().PQntuples(batch_.get()) > 0) {
    batchRow_ = libpq().PQntuples(batch_.get()) - 1;
    pastEnd_ = false;
    return;
  }
  if (!fetch(Protocol::Simple, "FETCH LAST FROM " + std::string(kCursor), false, true))
    raiseError(ErrorNumber::NoCurrentRecord);
}

void PostgresRecordset::moveNext() {
  if (pastEnd_) raiseError(ErrorNumber::NoCurrentRecord);
  if (batchRow_ + 1 < libpq().PQntuples(batch_.get())) {
    ++batchRow_;
    return;
  }
  if (batchEndsAtLast_) {
    pastEnd_ = true;
    return;
  }
  fetch(Protocol::Simple, fetchNext_, false, false);
}

Variant PostgresRecordset::currentValue(int16_t ordinal) const {
  if (pastEnd_) raiseError(ErrorNumber::NoCurrentRecord);
  pg_result* batch = batch_.get();
  if (libpq().PQgetisnull(batch, batchRow_, ordinal)) return Variant::null();
  const char* text = libpq().PQgetvalue(batch, batchRow_, ordinal);
  const std::string_view view(text, static_cast<std::size_t>(libpq().PQgetlength(batch, batchRow_, ordinal)));
  switch (libpq().PQftype(batch, ordinal)) {
    case kBoolOid: return Variant::boolean(view == "t");
    case kByteaOid: return byteaText(text);
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid: return integerText(view);
    case kFloat4Oid:
    case kFloat8Oid:
    case kNumericOid: return realText(view);
    default: return Variant::string(fromUtf8(view));
  }
}

}  // namespace tessil::platform
