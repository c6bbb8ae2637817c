// curvetta table: a CSV table of points drawn with drawLinear.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "host/commands/chart_command.h"
#include "platform/runtime/utf16.h"
#include "host/commands/csv_table.h"
#include "host/commands/point_limit.h"
#include "host/console/input_file.h"
#include "host/console/printable_text.h"
#include "platform/runtime/file_replacement.h"
#include "platform/runtime/runtime_error.h"
#include "reduce/table_reduction.h"

namespace tessil::host {

namespace {

std::string tableHelp() {
  return "Draws a table of points with drawLinear: x from the CSV's first column, y from column\n"
         "--col, counted from 0 (so 1 is the second column) or named as in the header. Fields\n"
         "are separated by commas (or semicolons or tabs), may be quoted (a quoted field may\n"
         "hold a line break), and use '.' for decimals; blank lines and lines starting with #\n"
         "are skipped, and a first row that is not numbers is the header. A field that is not\n"
         "a number is reported as FILE:LINE:COLUMN, LINE being where its row starts. The\n"
         "control draws up to " +
         std::to_string(kMostPoints) +
         " points. - reads the table from standard input.\n"
         "  --reduce                reads the table twice in bounded memory (standard input is\n"
         "                          kept in a temporary file of $TMPDIR, else /tmp, meanwhile)\n"
         "                          and draws only the points the plot needs: the same picture,\n"
         "                          for tables of any size\n";
}

// The point table drawLinear reads: subscript 1 is x and 2 is y, points numbered from 1.
// The reading already stores its points in this order, so they are taken over as they are.
platform::Variant pointTable(CsvTable&& table) {
  const auto count = static_cast<int32_t>(table.size());
  return platform::Variant::array(std::make_shared<platform::DoubleArray>(
      std::vector<platform::ArrayBound>{{1, 2}, {1, count}}, std::move(table.points)));
}

// The folder standard input is spooled into: $TMPDIR, else /tmp.
std::string spoolFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// The runtime's file error for `code`, naming the spool's folder.
[[noreturn]] void raiseSpoolError(int code, const std::string& folder) {
  const platform::ErrorNumber number = platform::fileErrorNumber(code);
  platform::raiseError(number, platform::describeError(static_cast<int32_t>(number)) + ": " +
                                   printableText(folder, kQuotedFieldLimit) + " (keeping standard input for --reduce)");
}

// A file with no name in `folder`, open for reading and writing: nothing is left behind
// however the process ends. Where the file system has no unnamed files, a named one is
// made and its name removed at once.
int openSpool(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC | O_EXCL, 0600);
  if (fd >= 0) return fd;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) raiseSpoolError(errno, folder);
  std::string name = folder + "/tessil-spool-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) raiseSpoolError(errno, folder);
  ::unlink(name.c_str());
  return named;
}

// A file of the table, read as often as a reduction needs: the file itself, or standard
// input kept in an unnamed file of the spool folder.
class TableSource {
 public:
  TableSource(const std::string& path, std::istream& in) : path_(path) {
    if (path != "-") return;
    const std::string folder = spoolFolder();
    spool_.fd = openSpool(folder);
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
      std::size_t done = 0;
      const auto size = static_cast<std::size_t>(in.gcount());
      while (done < size) {
        const ssize_t written = ::write(spool_.fd, block + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        // A write that makes no progress means the file system is full.
        if (written <= 0) raiseSpoolError(written < 0 ? errno : ENOSPC, folder);
        done += static_cast<std::size_t>(written);
      }
    }
    if (in.bad()) throw DataError("standard input cannot be read");
    path_ = "/proc/self/fd/" + std::to_string(spool_.fd);
  }

  /// Reads the whole table once more, point by point.
  CsvTable read(const ChartOptions& options, const std::function<void(double, double)>& point) const {
    std::ifstream file;
    // The name as messages print it: a file name may hold control characters.
    const std::string name = spool_.fd >= 0 ? "-" : printableText(path_, kQuotedFieldLimit);
    if (const std::string reason = openInputFile(path_, file); !reason.empty())
      throw DataError("cannot open " + name + ": " + reason);
    try {
      return readCsvPoints(file, name, options.col, options.colName ? *options.colName : std::string(), point);
    } catch (const CsvError& error) {
      throw DataError(error.what());
    }
  }

 private:
  // Closed by its own destructor, so a constructor that fails half way lets go of it too.
  struct Spool {
    int fd = -1;
    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool() {
      if (fd >= 0) ::close(fd);
    }
  };
  std::string path_;
  Spool spool_;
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
    if (argument == "--reduce")
      reduce = true;
    else if (argument != "-" && argument.starts_with("-"))
      throw unexpectedArgument(argument);
    else
      operands.push_back(argument);
  }
  operands.insert(operands.end(), options.operands.begin(), options.operands.end());
  if (operands.empty()) throw UsageError("a CSV file (or - for standard input) is needed");
  if (operands.size() > 1) throw UsageError("one CSV file at a time");
  if (!options.colName && options.col < 1)
    throw UsageError("--col counts from 0, the x column: the y column is 1 or more");
  const std::string& path = operands[0];
  DrawingCall call{"drawLinear", {}};
  if (reduce && (!options.moreColumns.empty() || !options.moreSeries.empty()))
    throw UsageError("--reduce draws one series: give --col one column and no --series");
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
    return options.colName ? readCsvTable(in, name, *options.colName, room, options.gaps)
                           : readCsvTable(in, name, options.col, room, options.gaps);
  };
  CsvTable table;
  try {
    if (path == "-") {
      table = read(io.in, "-");
    } else {
      // The name as messages print it: a file name may hold control characters.
      const std::string shown = printableText(path, kQuotedFieldLimit);
      std::ifstream file;
      if (const std::string reason = openInputFile(path, file); !reason.empty())
        throw DataError("cannot open " + shown + ": " + reason);
      table = read(file, shown);
    }
  } catch (const CsvError& error) {
    throw DataError(error.what());
  }
  const auto col = static_cast<int16_t>(table.yColumn);
  if (options.moreColumns.empty() && options.moreSeries.empty()) {
    call.arguments.push_back(pointTable(std::move(table)));
    call.arguments.push_back(platform::Variant::integer(col));
    return call;
  }
  // Several series: each is added under its header's name (its column's number without one).
  const auto nameOf = [](const CsvTable& t) {
    const auto column = static_cast<std::size_t>(t.yColumn);
    return platform::Variant::string(
        platform::fromUtf8(column < t.header.size() ? t.header[column] : "column " + std::to_string(t.yColumn)));
  };
  call.member = "addSeries";
  call.arguments.push_back(nameOf(table));
  call.arguments.insert(call.arguments.begin(), pointTable(std::move(table)));
  const auto readFile = [&](const std::string& file, const ChartOptions& choice) {
    if (file == "-") throw UsageError("several series read files; standard input can be read only once");
    const std::string shown = printableText(file, kQuotedFieldLimit);
    std::ifstream in;
    if (const std::string reason = openInputFile(file, in); !reason.empty())
      throw DataError("cannot open " + shown + ": " + reason);
    try {
      return choice.colName ? readCsvTable(in, shown, *choice.colName, 0, options.gaps)
                            : readCsvTable(in, shown, choice.col, 0, options.gaps);
    } catch (const CsvError& error) {
      throw DataError(error.what());
    }
  };
  const auto addFrom = [&](const std::string& file, const std::string& column) {
    ChartOptions choice;
    parseColumnArgument(column, choice);
    CsvTable more = readFile(file, choice);
    platform::Variant name = nameOf(more);
    call.then.push_back({"addSeries", {pointTable(std::move(more)), std::move(name)}});
  };
  for (const std::string& column : options.moreColumns) addFrom(path, column);
  for (const std::string& series : options.moreSeries) {
    // FILE:COL, or FILE alone for its column 1; a colon in a file's name is kept when
    // what follows the last one is no column of the file's.
    const auto colon = series.rfind(':');
    if (colon == std::string::npos || colon == 0)
      addFrom(series, "1");
    else
      addFrom(series.substr(0, colon), series.substr(colon + 1));
  }
  return call;
}

}  // namespace

int tableCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library) {
  static const std::string kHelp = tableHelp();
  static const ChartCommand kTable{"table", "[OPTIONS] FILE.csv|- [--reduce]", kHelp, prepareTable, {{}, {"--reduce"}}};
  return runChartCommand(kTable, arguments, io, library);
}

}  // namespace tessil::host
