// A PostgreSQL query's result, read through a cursor in batches or reduced in the server by a
// reducer's own statements.
#include "platform/recordsets/postgres_recordset.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "platform/recordsets/duration_text.h"
#include "platform/recordsets/libpq_library.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

namespace {

// A wait that a cancel may end looks at it this often.
constexpr int64_t kCancelLookMs = 20;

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

// What the check of the session's role puts before its finding, so that its failure is
// told apart from any other.
constexpr std::string_view kPrivilegedMark = "tessil-privileged-role:";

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

void keepInteger(std::string_view text, KeptRow& into) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    into.addText(text);
  else
    into.addInteger(value);
}

void keepReal(std::string_view text, KeptRow& into) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A numeric beyond the double range stays text; converting it gives the runtime's own
  // answer (overflow, or zero for a value too small).
  if (ec != std::errc() || end != text.data() + text.size())
    into.addText(text);
  else
    into.addReal(value);
}

void keepBytea(const char* text, KeptRow& into) {
  std::size_t length = 0;
  unsigned char* bytes = libpq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
  if (bytes == nullptr) raiseError(ErrorNumber::OutOfMemory);
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> held(bytes,
                                                                      [](unsigned char* b) { libpq().PQfreemem(b); });
  into.addBlob(std::span<const uint8_t>(bytes, length));
}

// How a field's values convert to double precision in SQL beside how they are read here:
// integers exactly, or rounded to nearest as a cast rounds them; double precision, whose text
// is the shortest that reads back exactly, and numeric, read as correctly rounded decimal
// text on both sides, to the very double; anything else otherwise.
SqlField::Number sqlNumber(Oid type) {
  if (type == kInt2Oid || type == kInt4Oid || type == kInt8Oid) return SqlField::Number::Integer;
  if (type == kFloat8Oid || type == kNumericOid) return SqlField::Number::Exact;
  return SqlField::Number::Other;
}

// A parameter as the server reads it back: integers and texts as they are, a double in the
// shortest text that reads back as the same double.
std::string parameterText(const BoundValue& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
  if (const auto* real = std::get_if<double>(&value)) {
    // An integral double reads back in an integer's place too (a bigint compared with it).
    if (std::trunc(*real) == *real && std::fabs(*real) < 9.0e18) return std::to_string(static_cast<int64_t>(*real));
    if (std::isnan(*real)) return "NaN";
    if (std::isinf(*real)) return *real < 0 ? "-Infinity" : "Infinity";
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, *real);
    return std::string(text, written.ptr);
  }
  return std::get<std::string>(value);
}

}  // namespace

void PostgresRecordset::ConnectionFinish::operator()(pg_conn* connection) const {
  // A backend busy with a command learns that its client left only when it next writes,
  // which a long query may never do: it is told to stop first.
  if (libpq().PQtransactionStatus(connection) == PQTRANS_ACTIVE) {
    if (PGcancel* cancel = libpq().PQgetCancel(connection)) {
      char reason[256];
      libpq().PQcancel(cancel, reason, sizeof reason);
      libpq().PQfreeCancel(cancel);
    }
  }
  libpq().PQfinish(connection);
}

void PostgresRecordset::ResultClear::operator()(pg_result* result) const { libpq().PQclear(result); }

PostgresRecordset::PostgresRecordset(const std::string& connectionString, const std::string& sql,
                                     PostgresOptions options)
    : options_(options) {
  if (options_.batchRows < 1) raiseError(ErrorNumber::InvalidPropertyValue);
  // The reduction's statements hold the query several times over, its parameters with it;
  // a query run to a sink goes alone.
  if ((options_.reducer || options_.rowSink) && !options_.parameters.empty())
    raiseError(ErrorNumber::InvalidPropertyValue, "a reduced or streamed query takes no parameters");
  // libpq's own complaint about a malformed string quotes pieces of it, which may be the
  // password; a malformed string is reported without them.
  char* parseError = nullptr;
  PQconninfoOption* parsed = libpq().PQconninfoParse(connectionString.c_str(), &parseError);
  if (parseError != nullptr) libpq().PQfreemem(parseError);
  if (parsed == nullptr) raiseError(ErrorNumber::RecordsetSourceError, "the connection string is not valid");
  libpq().PQconninfoFree(parsed);

  // Keywords before dbname are defaults that the host's string overrides; those after it
  // are ours to keep. The keepalives and the user timeout apply to TCP connections.
  const char* const keywords[] = {
      "connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval", "keepalives_count",
      "tcp_user_timeout", "application_name", "dbname",          "client_encoding",     nullptr};
  const char* const values[] = {"10", "1", "5", "2", "3", "10000", "tessil", connectionString.c_str(), "UTF8", nullptr};
  connection_.reset(libpq().PQconnectdbParams(keywords, values, 1));
  if (!connection_) raiseError(ErrorNumber::OutOfMemory);
  if (libpq().PQstatus(connection_.get()) != CONNECTION_OK)
    raiseError(ErrorNumber::RecordsetSourceError, firstLine(libpq().PQerrorMessage(connection_.get())));
  libpq().PQsetNoticeReceiver(connection_.get(), keepFarewell, &farewell_);

  queryStarted_ = std::chrono::steady_clock::now();
  const std::string cursor(kCursor);
  fetchNext_ = "FETCH FORWARD " + std::to_string(options_.batchRows) + " FROM " + cursor;
  try {
    if (options_.rowSink) {
      runToSink(sql);
    } else if (options_.reducer) {
      reduce(sql, *options_.reducer);
    } else {
      std::string opening = "BEGIN TRANSACTION READ ONLY; " + timeLeftCommand();
      if (!options_.allowPrivilegedRole) opening += "; " + roleCheck();
      exchange(Protocol::Simple, opening);
      exchange(Protocol::Extended, "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + sql);
      cursorOpen_ = true;
    }
  } catch (const RuntimeError& error) {
    explainRoleCheck(error);
    throw;
  }
  start();
}

std::string PostgresRecordset::roleCheck() const {
  // pg_roles is readable by every role; pg_has_role counts memberships with or without
  // inheritance, as SET ROLE could take up either.
  return "SELECT CAST('" + std::string(kPrivilegedMark) +
         "' || r AS integer) FROM (SELECT CASE WHEN rolsuper THEN 'a superuser' ELSE 'a member of ' || (SELECT "
         "string_agg(p.rolname, ', ' ORDER BY p.rolname) FROM pg_roles p WHERE p.rolname IN ('pg_write_server_files', "
         "'pg_execute_server_program', 'pg_signal_backend') AND pg_has_role(session_user, p.oid, 'MEMBER')) END AS r "
         "FROM pg_roles WHERE rolname = session_user) AS s WHERE r IS NOT NULL";
}

void PostgresRecordset::explainRoleCheck(const RuntimeError& error) const {
  const std::string& message = error.description();
  const std::size_t mark = message.find(kPrivilegedMark);
  if (mark == std::string::npos) return;
  std::string finding = message.substr(mark + kPrivilegedMark.size());
  if (const std::size_t quote = finding.find('"'); quote != std::string::npos) finding.resize(quote);
  const char* user = connection_ ? libpq().PQuser(connection_.get()) : nullptr;
  raiseError(ErrorNumber::RecordsetSourceError,
             "the role " + std::string(user != nullptr ? user : "of the session") + " is " + finding +
                 ": its queries can write files on the server, run programs there or signal other sessions, "
                 "which a read-only transaction does not stop; connect as a role without these rights, or accept "
                 "it knowingly with --allow-privileged-role");
}

std::chrono::steady_clock::time_point PostgresRecordset::replyDeadline() const {
  const auto now = std::chrono::steady_clock::now();
  const auto margin = std::max(options_.replyTimeout - options_.statementTimeout, std::chrono::milliseconds{0});
  return std::min(now + options_.replyTimeout, queryStarted_ + options_.statementTimeout + margin);
}

std::string PostgresRecordset::timeLeftCommand() {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(queryStarted_ + options_.statementTimeout -
                                                                 std::chrono::steady_clock::now());
  if (left.count() <= 0) {
    connection_.reset();
    cursorOpen_ = false;
    raiseError(ErrorNumber::RecordsetSourceError,
               "the query was stopped at its time limit of " + durationText(options_.statementTimeout));
  }
  return "SET LOCAL statement_timeout = " + std::to_string(left.count());
}

PostgresRecordset::~PostgresRecordset() = default;

void PostgresRecordset::raiseConnectionError(const std::string& message) {
  // A connection in an unknown state is given up.
  connection_.reset();
  cursorOpen_ = false;
  raiseError(ErrorNumber::RecordsetSourceError, message);
}

std::string PostgresRecordset::lostConnectionMessage() const {
  return farewell_.empty() ? firstLine(libpq().PQerrorMessage(connection_.get())) : farewell_;
}

void PostgresRecordset::waitForReply(std::chrono::steady_clock::time_point deadline) {
  pg_conn* connection = connection_.get();
  while (libpq().PQisBusy(connection)) {
    // A cancel from another thread ends the wait; the connection, given up, cancels what
    // the server was doing.
    if (options_.cancel && options_.cancel->cancelled()) raiseError(ErrorNumber::UserInterrupt);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // Past the query's own limit the limit is what stopped it; the connection, given up,
      // cancels what the server was doing.
      if (std::chrono::steady_clock::now() >= queryStarted_ + options_.statementTimeout)
        raiseConnectionError("the query was stopped at its time limit of " + durationText(options_.statementTimeout));
      raiseConnectionError("the server did not reply within " + durationText(options_.replyTimeout));
    }
    pollfd socket{libpq().PQsocket(connection), POLLIN, 0};
    const int64_t longest = options_.cancel ? kCancelLookMs : 60000;
    const int ready = ::poll(&socket, 1, static_cast<int>(std::min<int64_t>(left.count(), longest)));
    if (ready < 0 && errno != EINTR) raiseConnectionError("waiting for the server failed");
    if (ready > 0 && libpq().PQconsumeInput(connection) == 0) raiseConnectionError(lostConnectionMessage());
  }
}

PostgresRecordset::Result PostgresRecordset::exchange(Protocol protocol, const std::string& command) {
  if (!connection_) raiseError(ErrorNumber::RecordsetSourceError, "the connection to the server was lost");
  pg_conn* connection = connection_.get();
  ++roundTrips_;
  farewell_.clear();
  int sent = 0;
  if (protocol == Protocol::Extended) {
    std::vector<std::string> texts;
    std::vector<const char*> values;
    for (const BoundValue& value : options_.parameters) texts.push_back(parameterText(value));
    for (const std::string& text : texts) values.push_back(text.c_str());
    sent = libpq().PQsendQueryParams(connection, command.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
  } else {
    sent = libpq().PQsendQuery(connection, command.c_str());
  }
  if (sent == 0) raiseConnectionError(lostConnectionMessage());

  const auto deadline = replyDeadline();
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
    raiseError(ErrorNumber::RecordsetSourceError, failure);
  }
  return last;
}

void PostgresRecordset::learnFields(pg_result* result, int first) {
  if (!fieldNames_.empty() || records_.size() > 0) return;
  const int fields = std::min(libpq().PQnfields(result) - first, static_cast<int>(std::numeric_limits<int16_t>::max()));
  records_ = KeptRecords(static_cast<int16_t>(std::max(fields, 0)));
  for (int i = 0; i < fields; ++i) fieldNames_.emplace_back(libpq().PQfname(result, first + i));
  RecordLimits limits = options_.limits;
  if (options_.reducer) {
    // The reducer reads every field it is given and keeps a bounded number of rows.
    limits.mostRecords = std::numeric_limits<std::size_t>::max();
    limits.drawnFields = nullptr;
  }
  limitTo(limits, fieldNames_);
}

void PostgresRecordset::readRow(pg_result* result, int row, int first, KeptRow& into) const {
  into.clear();
  for (int i = 0; i < records_.fieldCount(); ++i) {
    const int field = first + i;
    if (!readsField(static_cast<int16_t>(i)) || libpq().PQgetisnull(result, row, field)) {
      into.addNull();
      continue;
    }
    const char* text = libpq().PQgetvalue(result, row, field);
    const std::string_view view(text, static_cast<std::size_t>(libpq().PQgetlength(result, row, field)));
    checkFieldBytes(view.size(), static_cast<int16_t>(i));
    switch (libpq().PQftype(result, field)) {
      case kBoolOid:
        into.addBoolean(view == "t");
        break;
      case kByteaOid:
        keepBytea(text, into);
        break;
      case kInt2Oid:
      case kInt4Oid:
      case kInt8Oid:
      case kOidOid:
        keepInteger(view, into);
        break;
      case kFloat4Oid:
      case kFloat8Oid:
      case kNumericOid:
        keepReal(view, into);
        break;
      default:
        into.addText(view);
        break;
    }
  }
}

void PostgresRecordset::runToSink(const std::string& sql) {
  std::string opening = "BEGIN TRANSACTION READ ONLY; " + timeLeftCommand();
  if (!options_.allowPrivilegedRole) opening += "; " + roleCheck();
  exchange(Protocol::Simple, opening);
  pg_conn* connection = connection_.get();

  const auto interrupted = [&] { return options_.cancel && options_.cancel->cancelled(); };
  const std::unique_ptr<PGcancel, void (*)(PGcancel*)> canceller(
      options_.cancel ? libpq().PQgetCancel(connection) : nullptr, [](PGcancel* c) {
        if (c != nullptr) libpq().PQfreeCancel(c);
      });
  std::optional<QueryCancel::Interruption> interruption;
  if (canceller)
    interruption.emplace(*options_.cancel, [c = canceller.get()] {
      char reason[256];
      libpq().PQcancel(c, reason, sizeof reason);
    });
  if (interrupted()) raiseError(ErrorNumber::UserInterrupt);

  ++roundTrips_;
  farewell_.clear();
  if (libpq().PQsendQueryParams(connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 0)
    raiseConnectionError(lostConnectionMessage());
  // One row at a time: the client never holds the whole result.
  libpq().PQsetSingleRowMode(connection);
  const auto deadline = replyDeadline();
  std::vector<double> fields;
  std::string failure;
  for (;;) {
    waitForReply(deadline);
    const Result result(libpq().PQgetResult(connection));
    if (!result) break;
    const ExecStatusType status = libpq().PQresultStatus(result.get());
    if (status == PGRES_SINGLE_TUPLE) {
      if (!failure.empty()) continue;
      const int count = libpq().PQnfields(result.get());
      fields.assign(static_cast<std::size_t>(count), std::numeric_limits<double>::quiet_NaN());
      for (int i = 0; i < count; ++i) {
        if (libpq().PQgetisnull(result.get(), 0, i)) continue;
        const char* text = libpq().PQgetvalue(result.get(), 0, i);
        const char* end = text + libpq().PQgetlength(result.get(), 0, i);
        double value = 0;
        if (const auto read = std::from_chars(text, end, value); read.ec == std::errc() && read.ptr == end)
          fields[static_cast<std::size_t>(i)] = value;
        else if (std::string_view(text, end) == "Infinity")
          fields[static_cast<std::size_t>(i)] = std::numeric_limits<double>::infinity();
        else if (std::string_view(text, end) == "-Infinity")
          fields[static_cast<std::size_t>(i)] = -std::numeric_limits<double>::infinity();
      }
      options_.rowSink(fields);
    } else if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
      if (failure.empty()) {
        const char* primary = libpq().PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
        failure = firstLine(primary != nullptr ? primary : libpq().PQresultErrorMessage(result.get()));
        if (failure.empty()) failure = firstLine(libpq().PQerrorMessage(connection));
      }
    }
  }
  // The server's "canceling statement due to user request" is our own cancel's answer.
  if (interrupted()) raiseError(ErrorNumber::UserInterrupt);
  if (libpq().PQstatus(connection) != CONNECTION_OK)
    raiseConnectionError(failure.empty() ? lostConnectionMessage() : failure);
  if (!failure.empty()) raiseError(ErrorNumber::RecordsetSourceError, failure);
  connection_.reset();
}

bool PostgresRecordset::readMore() {
  if (!cursorOpen_) return false;
  const Result batch = exchange(Protocol::Simple, timeLeftCommand() + "; " + fetchNext_);
  if (!batch || libpq().PQresultStatus(batch.get()) != PGRES_TUPLES_OK)
    raiseError(ErrorNumber::RecordsetSourceError, "the server sent no rows for a fetch");
  learnFields(batch.get(), 0);
  const int rows = libpq().PQntuples(batch.get());
  for (int row = 0; row < rows; ++row) {
    readRow(batch.get(), row, 0, row_);
    records_.append(row_);
    checkKept();
  }
  if (rows < options_.batchRows) {
    // Every row is kept: the connection has nothing more to give.
    cursorOpen_ = false;
    connection_.reset();
  }
  return rows > 0;
}

std::vector<PostgresRecordset::Result> PostgresRecordset::exchangePipeline(const std::vector<std::string>& commands) {
  std::vector<Result> last(commands.size());
  exchangePipeline(commands, [&](std::size_t i, Result result) { last[i] = std::move(result); });
  return last;
}

void PostgresRecordset::exchangePipeline(const std::vector<std::string>& commands,
                                         const std::function<void(std::size_t, Result)>& received) {
  if (!connection_) raiseError(ErrorNumber::RecordsetSourceError, "the connection to the server was lost");
  pg_conn* connection = connection_.get();
  ++roundTrips_;
  farewell_.clear();
  if (libpq().PQenterPipelineMode(connection) == 0) raiseConnectionError(lostConnectionMessage());
  for (const std::string& command : commands)
    if (libpq().PQsendQueryParams(connection, command.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 0)
      raiseConnectionError(lostConnectionMessage());
  if (libpq().PQpipelineSync(connection) == 0) raiseConnectionError(lostConnectionMessage());

  const auto deadline = replyDeadline();
  Result last;
  std::string failure;
  // Each command's results end with a null result; the pipeline's with its sync. A
  // command's last result is handed on as soon as it is known to be the last, so that
  // the results of a long pipeline are not all held at once.
  for (std::size_t i = 0; i <= commands.size();) {
    try {
      waitForReply(deadline);
    } catch (const RuntimeError&) {
      // A server that ends the connection says why in the error it sends first.
      if (!failure.empty()) raiseError(ErrorNumber::RecordsetSourceError, failure);
      throw;
    }
    Result result(libpq().PQgetResult(connection));
    if (!result) {
      if (libpq().PQstatus(connection) != CONNECTION_OK) break;
      if (failure.empty() && i < commands.size()) received(i, std::move(last));
      last.reset();
      ++i;
      continue;
    }
    const ExecStatusType status = libpq().PQresultStatus(result.get());
    if (status == PGRES_PIPELINE_SYNC) break;
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
      if (failure.empty()) {
        const char* primary = libpq().PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
        failure = firstLine(primary != nullptr ? primary : libpq().PQresultErrorMessage(result.get()));
        if (failure.empty()) failure = firstLine(libpq().PQerrorMessage(connection));
      }
    } else if (status != PGRES_PIPELINE_ABORTED) {
      last = std::move(result);
    }
  }
  if (libpq().PQstatus(connection) != CONNECTION_OK)
    raiseConnectionError(failure.empty() ? lostConnectionMessage() : failure);
  if (libpq().PQexitPipelineMode(connection) == 0) raiseConnectionError(lostConnectionMessage());
  if (!failure.empty()) raiseError(ErrorNumber::RecordsetSourceError, failure);
}

std::optional<SqlReduction> PostgresRecordset::reductionSql(const std::string& sql, pg_result* first,
                                                            const RowReducer& reducer) const {
  std::vector<SqlField> fields;
  fields.reserve(fieldNames_.size());
  for (std::size_t i = 0; i < fieldNames_.size(); ++i)
    fields.push_back({fieldNames_[i], sqlNumber(libpq().PQftype(first, static_cast<int>(i)))});
  return reducer.inSql(SqlDialect::PostgreSQL, sql, fields);
}

void PostgresRecordset::keepRows(pg_result* result, int first) {
  const int rows = libpq().PQntuples(result);
  for (int row = 0; row < rows; ++row) {
    readRow(result, row, first, row_);
    records_.append(row_);
  }
}

void PostgresRecordset::checkSameReading(const KeptRow& row, int16_t yField, double expected) const {
  const auto& values = row.values();
  bool same = false;
  if (yField >= 0 && static_cast<std::size_t>(yField) < values.size()) {
    const KeptValue& y = values[static_cast<std::size_t>(yField)];
    if (y.kind == KeptValue::Kind::Integer)
      same = static_cast<double>(y.integer) == expected;
    else if (y.kind == KeptValue::Kind::Real)
      same = y.real == expected;
  }
  if (!same) raiseError(ErrorNumber::RecordsetSourceError, "the query gave other rows on a second reading");
}

bool PostgresRecordset::fetchSpans(std::vector<std::pair<int64_t, int64_t>> spans, RowReducer& reducer,
                                   const std::unordered_map<int64_t, double>& expectedY, int16_t yField) {
  // Beyond these, one statement returning the kept rows is cheaper than fetching.
  constexpr std::size_t kMostFetches = 32768;
  constexpr int64_t kMostRows = 262144;
  // Rows per fetch of a long span, so that no result holds more.
  constexpr int64_t kRowsPerFetch = 8192;
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<int64_t, int64_t>> merged;
  for (const auto& span : spans) {
    if (!merged.empty() && span.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, span.second);
    else
      merged.push_back(span);
  }
  const std::string from = " FROM " + std::string(kCursor);
  std::vector<std::string> fetches;
  int64_t rows = 0;
  for (const auto& [first, last] : merged) {
    rows += last - first + 1;
    if (rows > kMostRows) return false;
    fetches.push_back("FETCH ABSOLUTE " + std::to_string(first) + from);
    for (int64_t left = last - first; left > 0; left -= kRowsPerFetch)
      fetches.push_back("FETCH FORWARD " + std::to_string(std::min(left, kRowsPerFetch)) + from);
    if (fetches.size() > kMostFetches) return false;
  }
  bool fetchedAll = true;
  int64_t fetched = 0;
  // The fetches return the merged spans' rows in order: the position of each comes from
  // how many were fetched before it.
  std::size_t span = 0;
  int64_t position = merged.empty() ? 0 : merged.front().first;
  exchangePipeline(fetches, [&](std::size_t, Result result) {
    if (!result || libpq().PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
      fetchedAll = false;
      return;
    }
    const int count = libpq().PQntuples(result.get());
    for (int row = 0; row < count; ++row) {
      readRow(result.get(), row, 0, row_);
      if (const auto expected = expectedY.find(position); expected != expectedY.end())
        checkSameReading(row_, yField, expected->second);
      if (span < merged.size() && position == merged[span].second && ++span < merged.size())
        position = merged[span].first;
      else
        ++position;
      reducer.add(row_, records_);
    }
    fetched += count;
  });
  if (!fetchedAll) raiseError(ErrorNumber::RecordsetSourceError, "the server sent no rows for a fetch");
  // A query whose rows differ between two readings (a volatile function, say) cannot be
  // reduced by numbers taken from one and rows taken from the other.
  if (fetched != rows) raiseError(ErrorNumber::RecordsetSourceError, "the query gave other rows on a second reading");
  reducer.end(records_);
  return true;
}

void PostgresRecordset::keepRunsFoundInSql(const std::string& runs, int16_t yField) {
  const Result kept = exchange(Protocol::Extended, runs);
  if (!kept || libpq().PQresultStatus(kept.get()) != PGRES_TUPLES_OK)
    raiseError(ErrorNumber::RecordsetSourceError, "the server sent no rows for the reduction");
  // Each row comes with the y the numbering reading gave it (in its last field), which the
  // row of the other reading must hold too.
  const int rows = libpq().PQntuples(kept.get());
  const int expectedField = libpq().PQnfields(kept.get()) - 1;
  for (int row = 0; row < rows; ++row) {
    readRow(kept.get(), row, 1, row_);
    if (!libpq().PQgetisnull(kept.get(), row, expectedField)) {
      double expected = 0;
      const char* text = libpq().PQgetvalue(kept.get(), row, expectedField);
      std::from_chars(text, text + libpq().PQgetlength(kept.get(), row, expectedField), expected);
      checkSameReading(row_, yField, expected);
    }
    records_.append(row_);
  }
}

void PostgresRecordset::reduce(const std::string& sql, RowReducer& reducer) {
  finishReading();
  const std::string cursor(kCursor);
  // One snapshot for every reading, and one order: rows numbered in one reading are fetched
  // by number from another, so both must run the same plan the same way. No parallel plan
  // (its rows may come in another order each time), no scan that starts where another
  // left off, and the cursor planned for all its rows, as a statement is.
  std::vector<std::string> opening{
      "BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY",
      timeLeftCommand(),
      "SET LOCAL max_parallel_workers_per_gather = 0",
      "SET LOCAL synchronize_seqscans = off",
      "SET LOCAL cursor_tuple_fraction = 1",
      "DECLARE " + cursor + " SCROLL CURSOR FOR " + sql,
      "FETCH FIRST FROM " + cursor,
      "MOVE FORWARD ALL FROM " + cursor,
      "FETCH PRIOR FROM " + cursor,
  };
  if (!options_.allowPrivilegedRole) opening.insert(opening.begin() + 2, roleCheck());
  const std::vector<Result> opened = exchangePipeline(opening);
  pg_result* first = opened[opened.size() - 3].get();
  pg_result* last = opened.back().get();
  if (first == nullptr || last == nullptr || libpq().PQresultStatus(first) != PGRES_TUPLES_OK ||
      libpq().PQresultStatus(last) != PGRES_TUPLES_OK)
    raiseError(ErrorNumber::RecordsetSourceError, "the server sent no rows for the query's ends");
  learnFields(first, 0);
  if (libpq().PQntuples(first) < 1 || libpq().PQntuples(last) < 1) {
    connection_.reset();
    return;
  }
  // The move's count is of the rows after the first.
  pg_result* moved = opened[opened.size() - 2].get();
  int64_t rowCount = 0;
  if (moved != nullptr) {
    const std::string_view moves(libpq().PQcmdTuples(moved));
    std::from_chars(moves.data(), moves.data() + moves.size(), rowCount);
  }
  ++rowCount;
  KeptRow firstRow, lastRow;
  readRow(first, 0, 0, firstRow);
  readRow(last, 0, 0, lastRow);
  reducer.begin(fieldNames_, firstRow, lastRow);

  if (const auto reduction = reductionSql(sql, first, reducer)) {
    // The server's limit is what is left of the query's time, as for every fetch.
    std::vector<std::string> grouping{timeLeftCommand(), reduction->groups};
    // Compiled expressions pay for themselves only over millions of rows: below that the
    // server would compile them without optimizing them, which is slower than none.
    constexpr int64_t kCompiledRows = 2000000;
    if (rowCount < kCompiledRows) grouping.insert(grouping.begin(), "SET LOCAL jit = off");
    const Result groups = std::move(exchangePipeline(grouping).back());
    if (!groups || libpq().PQresultStatus(groups.get()) != PGRES_TUPLES_OK)
      raiseError(ErrorNumber::RecordsetSourceError, "the server sent no rows for the reduction");
    const auto number = [&](int row, int field) {
      int64_t value = 0;
      const char* text = libpq().PQgetvalue(groups.get(), row, field);
      std::from_chars(text, text + libpq().PQgetlength(groups.get(), row, field), value);
      return value;
    };
    int64_t counted = 0;
    for (int row = 0; row < libpq().PQntuples(groups.get()); ++row) counted += number(row, 2);
    // Numbers from this reading name rows of the cursor's.
    if (counted != rowCount)
      raiseError(ErrorNumber::RecordsetSourceError, "the query gave other rows on a second reading");
    // A column whose rows are consecutive is one run, whose four rows are these; of any
    // other group (a column passed more than once, or split by rows without a column, and
    // those rows themselves) every row from its first to its last. Given these in order,
    // the reducer keeps what it would keep of every row. When they are too many, the runs
    // are found in SQL instead, and their rows come with them.
    const auto real = [&](int row, int field) {
      double value = 0;
      const char* text = libpq().PQgetvalue(groups.get(), row, field);
      std::from_chars(text, text + libpq().PQgetlength(groups.get(), row, field), value);
      return value;
    };
    std::vector<std::pair<int64_t, int64_t>> spans;
    std::unordered_map<int64_t, double> expectedY;
    for (int row = 0; row < libpq().PQntuples(groups.get()); ++row) {
      const int64_t a = number(row, 0), b = number(row, 1);
      const bool placed = std::string_view(libpq().PQgetvalue(groups.get(), row, 5)) != "t";
      if (placed) {
        const int64_t lo = number(row, 3), hi = number(row, 4);
        expectedY.emplace(a, real(row, 6));
        expectedY.emplace(b, real(row, 7));
        expectedY.emplace(lo, real(row, 8));
        expectedY.emplace(hi, real(row, 9));
      }
      if (placed && b - a + 1 == number(row, 2)) {
        for (const int64_t n : {a, b, number(row, 3), number(row, 4)}) spans.emplace_back(n, n);
      } else {
        spans.emplace_back(a, b);
      }
    }
    if (!fetchSpans(std::move(spans), reducer, expectedY, reduction->yField))
      keepRunsFoundInSql(reduction->runs, reduction->yField);
  } else {
    // Back to the cursor's start; the first batch comes with the same round trip.
    std::string fetch = "MOVE ABSOLUTE 0 FROM " + cursor + "; " + fetchNext_;
    for (;;) {
      const Result batch = exchange(Protocol::Simple, fetch);
      fetch = fetchNext_;
      if (!batch || libpq().PQresultStatus(batch.get()) != PGRES_TUPLES_OK)
        raiseError(ErrorNumber::RecordsetSourceError, "the server sent no rows for a fetch");
      const int rows = libpq().PQntuples(batch.get());
      for (int row = 0; row < rows; ++row) {
        readRow(batch.get(), row, 0, row_);
        reducer.add(row_, records_);
      }
      if (rows < options_.batchRows) break;
    }
    reducer.end(records_);
  }
  connection_.reset();
}

}  // namespace tessil::platform
