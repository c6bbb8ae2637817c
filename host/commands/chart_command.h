// The chart subcommands of curvetta (table, polynomial, query, demo) and the flow they share.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/commands/chart_options.h"
#include "host/hosting/chart_control.h"
#include "host/hosting/control_view.h"
#include "platform/recordsets/recordset.h"
#include "platform/elements/picture_box.h"
#include "host/console/exit_status.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/variant.h"

namespace tessil::host {

/// Exit statuses of a chart subcommand.
inline constexpr int kChartDrawn = kExitDone;
/// The control raised an error, or the data could not be read.
inline constexpr int kChartFailed = kExitFailed;
/// The command line cannot be understood.
inline constexpr int kChartMisused = kExitMisused;

/// Data a subcommand cannot read (a CSV row, a database it cannot build); the message is
/// the one line to print.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Where a subcommand reads its data from and writes its results and errors to.
struct CommandStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

/// The one drawing member a subcommand calls, with its arguments.
struct DrawingCall {
  std::string member;
  std::vector<platform::Variant> arguments;
  /// When set, makes the arguments once the control is sized, from its plot surface (a
  /// reduction to the surface's pixel columns needs its width).
  std::function<std::vector<platform::Variant>(const platform::PictureBox& grafico)> argumentsForSurface = {};
  /// When set, a second line of explanation for an error of the call (empty for none).
  std::function<std::string(const platform::RuntimeError& error)> explain = {};
  /// Members called after it, in order: one more series each.
  std::vector<std::pair<std::string, std::vector<platform::Variant>>> then = {};
  /// When set, what reads each view anew from the data (a query reduced to the view), made
  /// once the chart is drawn: it reads the view --view names and each view the window's
  /// gestures ask for. Without it a view draws the kept points again.
  std::function<std::unique_ptr<ViewReading>(ChartControl& control)> viewReading = {};
  /// When set, runs once the pictures are written and the report printed, before a window
  /// is kept: a command that follows its data draws again here, in `window` when there is
  /// one, writing the pictures anew with `writePictures` (which returns the "wrote PATH"
  /// lines to print on `report`).
  std::function<void(ChartControl& control, ControlView* window, const std::function<std::string()>& writePictures,
                     std::ostream& report)>
      follow = {};
};

/// One chart subcommand: its name and help, and how it turns its own arguments into the
/// drawing call.
struct ChartCommand {
  std::string_view name;
  /// The operands and options of its own, for the usage line ("[OPTIONS] FILE.csv|-").
  std::string_view synopsis;
  /// What it does and its own options, printed by --help before the common options.
  std::string_view help;
  /// Reads `options.rest` and the data, and may fill in defaults of its own (an output
  /// path, a title). Raises UsageError for a bad command line and DataError (or the
  /// control's RuntimeError) for data that cannot be read.
  std::function<DrawingCall(ChartOptions& options, CommandStreams& io)> prepare;
  /// Its own options, which parseChartOptions passes on in `rest`.
  OwnOptions own = {};
};

/// "unknown option --x" for an argument that starts with '-', else "unexpected argument
/// 'x'", the argument cut short for the message.
UsageError unexpectedArgument(const std::string& argument);
/// "unexpected argument 'x'" for an operand (one after "--") a subcommand has no use for.
UsageError unexpectedOperand(const std::string& argument);

/// Runs a chart subcommand: reads the common options (--help prints the help to `out`),
/// prepares the drawing call, creates the control (library: the tessil library to register
/// when needed) and gives it its size, shows it, sets the title, colours and font sizes,
/// shows it in a window with --show, calls the drawing member, prints the four extents to
/// `out` ("maxX=20" and so on, one a line), saves the plot surface (-o, through saveGraph)
/// and the whole control (--snapshot) and prints "wrote PATH" for each, and with --show
/// keeps the window until it is closed. Errors are one line on `err`: "curvetta NAME:
/// error N: DESCRIPTION" for the control's, the message for the others.
int runChartCommand(const ChartCommand& command, const std::vector<std::string>& arguments, CommandStreams io,
                    const std::string& library);

/// A subcommand's entry point: its arguments (after its name), its streams, the library.
using Subcommand = int (*)(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library);

/// `curvetta table FILE.csv|-`: drawLinear over the CSV's x column and its --col column.
int tableCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library);
/// `curvetta polynomial --coef C0,C1,... --from A --to B --step H`: drawPolynomial.
int polynomialCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library);
/// `curvetta query --sqlite FILE|--postgresql CONNINFO --sql QUERY`: drawFromRecordset.
int queryCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library);
/// `curvetta demo`: the sample readings, built once into an SQLite file in the cache
/// folder, drawn with drawFromRecordset into out/graph.bmp and out/control.png.
int demoCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library);

/// The position of the field that --col names in `records`: the position given, or the
/// field found by name (DataError listing the fields' names when none matches).
int16_t chosenField(const ChartOptions& options, const platform::Recordset& records);
/// The same from the fields' names.
int16_t chosenField(const ChartOptions& options, const std::vector<std::string>& names);
/// The positions of every field --col names (--col 2,x), in order, from the fields' names.
std::vector<int16_t> chosenFields(const ChartOptions& options, const std::vector<std::string>& names);
/// The names of the fields of `records`, in order.
std::vector<std::string> fieldNames(const platform::Recordset& records);

/// Draws each of `fields` of `records` as a series of its own with addSeriesFromRecordset,
/// named by its field's name ("field N" for a position the records do not have, which the
/// control refuses). `records` is read once and kept, so each series moves over the same rows.
DrawingCall recordsetSeries(const platform::RecordsetRef& records, const std::vector<int16_t>& fields);

/// The chart subcommand called `name`, or nullptr.
Subcommand findChartSubcommand(std::string_view name);

}  // namespace tessil::host
