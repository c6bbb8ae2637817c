// curvetta query: a column of an SQLite or PostgreSQL query drawn with drawFromRecordset.
#include <memory>
#include <optional>
#include <utility>

#include "host/commands/chart_command.h"
#include "host/commands/point_limit.h"
#include "host/console/printable_text.h"
#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "reduce/pixel_run_reduction.h"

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
    "  --sql QUERY             one SELECT statement\n"
    "  --reduce                the database returns only the records the plot needs (per\n"
    "                          pixel column the first, last, lowest and highest): the same\n"
    "                          picture, for tables of any size\n"
    "  --allow-privileged-role accept a PostgreSQL role that can write server files, run\n"
    "                          server programs or signal other sessions (a superuser):\n"
    "                          a read-only transaction does not stop its queries\n";

// SQLite's own message for a file it cannot open names no file: the path is added.
std::shared_ptr<platform::KeptRecordset> openSqlite(const std::string& path, const std::string& sql,
                                                    platform::SqliteOptions settings) {
  try {
    return std::make_shared<platform::SqliteRecordset>(path, sql, std::move(settings));
  } catch (const platform::RuntimeError& error) {
    if (error.number() != static_cast<int32_t>(platform::ErrorNumber::RecordsetSourceError) ||
        error.description() != "unable to open database file")
      throw;
    platform::raiseError(platform::ErrorNumber::RecordsetSourceError,
                         error.description() + ": " + printableText(path, kQuotedFieldLimit), error.source());
  }
}

DrawingCall prepareQuery(ChartOptions& options, CommandStreams&) {
  std::optional<std::string> sqlite, postgresql, sql;
  bool reduce = false;
  bool allowPrivilegedRole = false;
  const auto& rest = options.rest;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& option = rest[i];
    if (option == "--reduce") {
      reduce = true;
      continue;
    }
    if (option == "--allow-privileged-role") {
      allowPrivilegedRole = true;
      continue;
    }
    if (option != "--sqlite" && option != "--postgresql" && option != "--sql")
      throw unexpectedArgument(option);
    if (i + 1 >= rest.size()) throw UsageError(option + " needs a value");
    const std::string& value = rest[++i];
    if (option == "--sqlite") sqlite = value;
    else if (option == "--postgresql") postgresql = value;
    else sql = value;
  }
  if (!options.operands.empty()) throw unexpectedOperand(options.operands[0]);
  if (sqlite.has_value() == postgresql.has_value()) throw UsageError("one of --sqlite FILE and --postgresql CONNINFO is needed");
  if (!sql) throw UsageError("--sql QUERY is needed");

  // The records of the query (reduced to what a surface shows, for a reducer), and a way to
  // tell afterwards whether the control's limit on records was what failed.
  // Of each record only x and the field drawn are read and kept.
  platform::RecordLimits limits;
  limits.drawnFields = [choice = options](const std::vector<std::string>& names) {
    return std::vector<int16_t>{0, chosenField(choice, names)};
  };
  const auto open = [sqlite, postgresql, sql, limits, allowPrivilegedRole](platform::RowReducerRef reducer) {
    std::shared_ptr<platform::KeptRecordset> records;
    if (sqlite) {
      platform::SqliteOptions settings;
      settings.reducer = std::move(reducer);
      settings.limits = limits;
      records = openSqlite(*sqlite, *sql, std::move(settings));
    } else {
      platform::PostgresOptions settings;
      settings.reducer = std::move(reducer);
      settings.limits = limits;
      settings.allowPrivilegedRole = allowPrivilegedRole;
      records = std::make_shared<platform::PostgresRecordset>(*postgresql, *sql, std::move(settings));
    }
    return records;
  };
  auto opened = std::make_shared<std::shared_ptr<platform::KeptRecordset>>();
  DrawingCall call{"drawFromRecordset", {}, {}, {}};
  if (reduce) {
    const ChartOptions choice = options;
    call.argumentsForSurface = [open, opened, choice](const platform::PictureBox& grafico) {
      auto reducer = plot::reduceToSurface(grafico, [&choice](const std::vector<std::string>& names) {
        return chosenField(choice, names);
      });
      *opened = open(reducer);
      return std::vector<platform::Variant>{platform::Variant::object(*opened), platform::Variant::integer(reducer->yField())};
    };
  } else {
    *opened = open(nullptr);
    call.arguments.push_back(platform::Variant::object(*opened));
    call.arguments.push_back(platform::Variant::integer(chosenField(options, **opened)));
  }
  call.explain = [opened, reduce](const platform::RuntimeError& error) {
    const bool tooMany = error.number() == static_cast<int32_t>(platform::ErrorNumber::Overflow) && *opened &&
                         static_cast<int64_t>((*opened)->keptRecords().size()) > kMostPoints;
    return tooMany ? pointLimitNote("records", reduce) : std::string();
  };
  return call;
}

}  // namespace

int queryCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library) {
  static const ChartCommand kQuery{"query", "[OPTIONS] (--sqlite FILE | --postgresql CONNINFO) --sql QUERY [--reduce]", kHelp,
                                   prepareQuery, {{"--sqlite", "--postgresql", "--sql"}, {"--reduce"}}};
  return runChartCommand(kQuery, arguments, io, library);
}

}  // namespace tessil::host
