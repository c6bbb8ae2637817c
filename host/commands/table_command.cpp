// curvetta table: a CSV table of points drawn with drawLinear.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "host/commands/chart_command.h"
#include "host/commands/csv_table.h"
#include "host/hosting/printable_text.h"

namespace tessil::host {

namespace {

constexpr std::string_view kHelp =
    "Draws a table of points with drawLinear: x from the CSV's first column, y from column\n"
    "--col, counted from 0 (so 1 is the second column) or named as in the header. Fields\n"
    "are separated by commas (or semicolons or tabs), may be quoted, and use '.' for\n"
    "decimals; blank lines and lines starting with # are skipped, and a first row that is\n"
    "not numbers is the header. A field that is not a number is reported as\n"
    "FILE:LINE:COLUMN. The control draws up to 32767 points. - reads the table from\n"
    "standard input.\n";

// The point table drawLinear reads: subscript 1 is x and 2 is y, points numbered from 1.
// The reading already stores its points in this order, so they are taken over as they are.
platform::Variant pointTable(CsvTable&& table) {
  const auto count = static_cast<int32_t>(table.size());
  return platform::Variant::array(std::make_shared<platform::DoubleArray>(
      std::vector<platform::ArrayBound>{{1, 2}, {1, count}}, std::move(table.points)));
}

DrawingCall prepareTable(ChartOptions& options, CommandStreams& io) {
  for (const std::string& argument : options.rest)
    if (argument != "-" && argument.starts_with("-")) throw UsageError("unknown option " + argument);
  if (options.rest.empty()) throw UsageError("a CSV file (or - for standard input) is needed");
  if (options.rest.size() > 1) throw UsageError("one CSV file at a time");
  if (!options.colName && options.col < 1)
    throw UsageError("--col counts from 0, the x column: the y column is 1 or more");
  const std::string& path = options.rest[0];
  const auto read = [&](std::istream& in, const std::string& name) {
    return options.colName ? readCsvTable(in, name, *options.colName) : readCsvTable(in, name, options.col);
  };
  CsvTable table;
  try {
    if (path == "-") {
      table = read(io.in, "-");
    } else {
      // The name as messages print it: a file name may hold control characters.
      const std::string shown = printableText(path);
      std::ifstream file(path, std::ios::binary);
      if (!file) throw DataError("cannot open " + shown + ": " + std::strerror(errno));
      table = read(file, shown);
    }
  } catch (const CsvError& error) {
    throw DataError(error.what());
  }
  const auto col = static_cast<int16_t>(table.yColumn);
  return {"drawLinear", {pointTable(std::move(table)), platform::Variant::integer(col)}};
}

}  // namespace

int tableCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library) {
  static const ChartCommand kTable{"table", "[OPTIONS] FILE.csv|-", kHelp, prepareTable};
  return runChartCommand(kTable, arguments, io, library);
}

}  // namespace tessil::host
