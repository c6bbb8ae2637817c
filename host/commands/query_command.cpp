// curvetta query: a column of an SQLite or PostgreSQL query drawn with drawFromRecordset.
#include <memory>
#include <optional>

#include "host/commands/chart_command.h"
#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_recordset.h"

namespace tessil::host {

namespace {

constexpr std::string_view kHelp =
    "Draws the records of one query with drawFromRecordset: x is the first field divided by\n"
    "1000, y the field at position --col (counted from 0) or the field --col names. The\n"
    "SQLite file is opened read-only; on PostgreSQL the query runs in a read-only\n"
    "transaction. Passwords come from the connection string or the user's password file\n"
    "and are never printed.\n"
    "  --sqlite FILE           an SQLite database file\n"
    "  --postgresql CONNINFO   a PostgreSQL connection string (keywords or a URI)\n"
    "  --sql QUERY             one SELECT statement\n";

DrawingCall prepareQuery(ChartOptions& options, CommandStreams&) {
  std::optional<std::string> sqlite, postgresql, sql;
  const auto& rest = options.rest;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& option = rest[i];
    if (option != "--sqlite" && option != "--postgresql" && option != "--sql")
      throw UsageError(option.starts_with("-") ? "unknown option " + option : "unexpected argument '" + option + "'");
    if (i + 1 >= rest.size()) throw UsageError(option + " needs a value");
    const std::string& value = rest[++i];
    if (option == "--sqlite") sqlite = value;
    else if (option == "--postgresql") postgresql = value;
    else sql = value;
  }
  if (sqlite.has_value() == postgresql.has_value()) throw UsageError("one of --sqlite FILE and --postgresql CONNINFO is needed");
  if (!sql) throw UsageError("--sql QUERY is needed");

  std::shared_ptr<platform::Recordset> records;
  if (sqlite) records = std::make_shared<platform::SqliteRecordset>(*sqlite, *sql);
  else records = std::make_shared<platform::PostgresRecordset>(*postgresql, *sql);
  const int16_t col = chosenField(options, *records);
  return {"drawFromRecordset", {platform::Variant::object(std::move(records)), platform::Variant::integer(col)}};
}

}  // namespace

int queryCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library) {
  static const ChartCommand kQuery{"query", "[OPTIONS] (--sqlite FILE | --postgresql CONNINFO) --sql QUERY", kHelp,
                                   prepareQuery};
  return runChartCommand(kQuery, arguments, io, library);
}

}  // namespace tessil::host
