// curvetta demo: the sample readings drawn with drawFromRecordset into out/, one series a column.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/commands/chart_command.h"
#include "host/commands/demo_database.h"
#include "host/commands/readings_sql.h"
#include "platform/recordsets/recordset_sources.h"

namespace tessil::host {

namespace {

// Supplies the demo's help, query and preparation step to the shared chart command runner.
// Preparation turns the parsed options into one drawing call: it opens the cached readings,
// resolves the chosen columns, and fills in the title and output paths the user left out. The
// query's field order, the titles and the column numbers 1 to 3 must stay in step.
constexpr std::string_view kHelp =
    "Draws a day of a weather station's readings (one every six minutes) with\n"
    "drawFromRecordset: x is the hour of the day, y the column --col, by number or\n"
    "name: 1 temperatura (the default), 2 presion, 3 humedad; several (--col\n"
    "temperatura,humedad) draw one series each, named by the column, with\n"
    "addSeriesFromRecordset. The readings are SQL text\n"
    "carried in the program; the first run builds them into an SQLite file in\n"
    "$XDG_CACHE_HOME/tessil/ (or ~/.cache/tessil/), which later runs reuse. Writes the\n"
    "plot surface to out/graph.bmp and the whole control to out/control.png, creating\n"
    "out/, unless -o or --snapshot name other files.\n";

// The first field holds x in thousandths: milliseconds / 3600 are thousandths of an hour, so
// the chart runs over the hours of the day (0 to 23.9) and its tick labels stay short.
constexpr std::string_view kQuery =
    "SELECT tiempo_ms / 3600 AS hora, temperatura, presion, humedad FROM lecturas ORDER BY tiempo_ms";

// The title of each column the demo draws, 1 to 3.
constexpr std::array<const char*, 3> kTitles{"Temperatura (°C)", "Presión (hPa)", "Humedad (%)"};

void createParentFolder(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  // A bare file name, or "-" for standard output, has no parent, so there is nothing to create.
  if (parent.empty()) return;
  std::error_code error;
  // A folder that already exists is not an error here, so later runs pass through.
  std::filesystem::create_directories(parent, error);
  if (error) throw DataError("cannot create " + parent.string() + ": " + error.message());
}

DrawingCall prepareDemo(ChartOptions& options, CommandStreams&) {
  if (!options.rest.empty()) throw unexpectedArgument(options.rest[0]);
  if (!options.operands.empty()) throw unexpectedOperand(options.operands[0]);
  const auto badColumn = [] { return UsageError("--col takes 1 (temperatura), 2 (presion) or 3 (humedad)"); };
  // A number can be refused before the database is built or opened; a name has to wait until the
  // recordset's field names are known.
  if (!options.colName && (options.col < 1 || options.col > static_cast<int16_t>(kTitles.size()))) throw badColumn();

  const auto database =
      demoDatabase(demoCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")), readingsSql());
  auto records =
      platform::openRecordset({.kind = "sqlite", .location = database.string(), .statement = std::string(kQuery)});
  const std::vector<int16_t> columns = chosenFields(options, fieldNames(*records));
  std::string titles;
  for (const int16_t col : columns) {
    // Repeats the range check for columns found by name or listed together: field 0 is the x value
    // and has no title, and the index below is col - 1. Columns 1 and 3 give "Temperatura (°C),
    // Humedad (%)".
    if (col < 1 || col > static_cast<int16_t>(kTitles.size())) throw badColumn();
    titles += (titles.empty() ? "" : ", ") + std::string(kTitles[static_cast<std::size_t>(col - 1)]);
  }
  if (!options.title) options.title = titles;
  // Both paths must be set before they are dereferenced below. Folders are created only after the
  // columns pass, so a refused column leaves no new output folder behind.
  if (!options.bitmapPath) options.bitmapPath = "out/graph.bmp";
  if (!options.snapshotPath) options.snapshotPath = "out/control.png";
  createParentFolder(*options.bitmapPath);
  createParentFolder(*options.snapshotPath);

  if (columns.size() > 1) return recordsetSeries(records, columns);
  return {"drawFromRecordset", {platform::Variant::object(std::move(records)), platform::Variant::integer(columns[0])}};
}

}  // namespace

int demoCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library) {
  static const ChartCommand kDemo{"demo", "[OPTIONS]", kHelp, prepareDemo};
  return runChartCommand(kDemo, arguments, io, library);
}

}  // namespace tessil::host
