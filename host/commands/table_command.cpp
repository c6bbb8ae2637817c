// curvetta table: a CSV table of points drawn with drawLinear.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "host/commands/chart_command.h"
#include "host/commands/csv_table.h"
#include "host/commands/point_limit.h"
#include "host/console/printable_text.h"
#include "reduce/table_reduction.h"

namespace tessil::host {

namespace {

constexpr std::string_view kHelp =
    "Draws a table of points with drawLinear: x from the CSV's first column, y from column\n"
    "--col, counted from 0 (so 1 is the second column) or named as in the header. Fields\n"
    "are separated by commas (or semicolons or tabs), may be quoted, and use '.' for\n"
    "decimals; blank lines and lines starting with # are skipped, and a first row that is\n"
    "not numbers is the header. A field that is not a number is reported as\n"
    "FILE:LINE:COLUMN. The control draws up to 32767 points. - reads the table from\n"
    "standard input.\n"
    "  --reduce                reads the table twice in bounded memory (standard input is\n"
    "                          kept in a temporary file meanwhile) and draws only the points\n"
    "                          the plot needs: the same picture, for tables of any size\n";

// The point table drawLinear reads: subscript 1 is x and 2 is y, points numbered from 1.
// The reading already stores its points in this order, so they are taken over as they are.
platform::Variant pointTable(CsvTable&& table) {
  const auto count = static_cast<int32_t>(table.size());
  return platform::Variant::array(std::make_shared<platform::DoubleArray>(
      std::vector<platform::ArrayBound>{{1, 2}, {1, count}}, std::move(table.points)));
}

// A file of the table, read as often as a reduction needs: the file itself, or standard
// input kept in an unnamed temporary file.
class TableSource {
 public:
  TableSource(const std::string& path, std::istream& in) : path_(path) {
    if (path != "-") return;
    FILE* spool = std::tmpfile();
    if (spool == nullptr) throw DataError(std::string("cannot make a temporary file: ") + std::strerror(errno));
    spool_.reset(spool);
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
      if (std::fwrite(block, 1, static_cast<std::size_t>(in.gcount()), spool) != static_cast<std::size_t>(in.gcount()))
        throw DataError(std::string("cannot keep standard input in a temporary file: ") + std::strerror(errno));
    if (std::fflush(spool) != 0) throw DataError(std::string("cannot keep standard input: ") + std::strerror(errno));
    path_ = "/proc/self/fd/" + std::to_string(::fileno(spool));
  }

  /// Reads the whole table once more, point by point.
  CsvTable read(const ChartOptions& options, const std::function<void(double, double)>& point) const {
    std::ifstream file(path_, std::ios::binary);
    // The name as messages print it: a file name may hold control characters.
    const std::string name = spool_ ? "-" : printableText(path_);
    if (!file) throw DataError("cannot open " + name + ": " + std::strerror(errno));
    try {
      return readCsvPoints(file, name, options.col, options.colName ? *options.colName : std::string(), point);
    } catch (const CsvError& error) {
      throw DataError(error.what());
    }
  }

 private:
  struct Close {
    void operator()(FILE* file) const { std::fclose(file); }
  };
  std::string path_;
  std::unique_ptr<FILE, Close> spool_;
};

// The table reduced to the points a surface shows: a first reading finds the x extents, a
// second keeps the points.
std::vector<platform::Variant> reducedTable(const TableSource& source, const ChartOptions& options,
                                            const platform::PictureBox& grafico, std::size_t& kept) {
  double minX = 0, maxX = 0;
  bool seeded = false;
  source.read(options, [&](double x, double) {
    if (!std::isfinite(x)) return;
    if (!seeded || x < minX) minX = x;
    if (!seeded || x > maxX) maxX = x;
    seeded = true;
  });
  plot::TableReduction reduction(grafico, minX, maxX);
  std::vector<double> points;
  CsvTable table = source.read(options, [&](double x, double y) { reduction.add(x, y, points); });
  reduction.end(points);
  kept = points.size() / 2;
  table.points = std::move(points);
  const auto col = static_cast<int16_t>(table.yColumn);
  return {pointTable(std::move(table)), platform::Variant::integer(col)};
}

DrawingCall prepareTable(ChartOptions& options, CommandStreams& io) {
  bool reduce = false;
  std::vector<std::string> operands;
  for (const std::string& argument : options.rest) {
    if (argument == "--reduce") reduce = true;
    else if (argument != "-" && argument.starts_with("-")) throw UsageError("unknown option " + argument);
    else operands.push_back(argument);
  }
  if (operands.empty()) throw UsageError("a CSV file (or - for standard input) is needed");
  if (operands.size() > 1) throw UsageError("one CSV file at a time");
  if (!options.colName && options.col < 1)
    throw UsageError("--col counts from 0, the x column: the y column is 1 or more");
  const std::string& path = operands[0];
  DrawingCall call{"drawLinear", {}};
  if (reduce) {
    // Without a reduction the reading refuses a table longer than the control draws; a
    // reduced one may still be.
    auto points = std::make_shared<std::size_t>(0);
    call.explain = [points](const platform::RuntimeError& error) {
      const bool tooMany = error.number() == static_cast<int32_t>(platform::ErrorNumber::Overflow) &&
                           static_cast<int64_t>(*points) > kMostPoints;
      return tooMany ? pointLimitNote("points", true) : std::string();
    };
    auto source = std::make_shared<TableSource>(path, io.in);
    const ChartOptions choice = options;
    call.argumentsForSurface = [source, choice, points](const platform::PictureBox& grafico) {
      return reducedTable(*source, choice, grafico, *points);
    };
    return call;
  }
  const auto read = [&](std::istream& in, const std::string& name) {
    // The table's memory, once drawn, holds the snapshot's pixels.
    const std::size_t room = snapshotRasterBytes(options);
    return options.colName ? readCsvTable(in, name, *options.colName, room) : readCsvTable(in, name, options.col, room);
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
  call.arguments.push_back(pointTable(std::move(table)));
  call.arguments.push_back(platform::Variant::integer(col));
  return call;
}

}  // namespace

int tableCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library) {
  static const ChartCommand kTable{"table", "[OPTIONS] FILE.csv|- [--reduce]", kHelp, prepareTable};
  return runChartCommand(kTable, arguments, io, library);
}

}  // namespace tessil::host
