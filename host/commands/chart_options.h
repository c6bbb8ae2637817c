// The options shared by the chart subcommands (table, polynomial, query, demo).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export/picture_format.h"
#include "platform/runtime/color.h"

namespace tessil::host {

/// A command line that cannot be understood; the message is the one line to print.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What a chart subcommand was asked to do besides its own data arguments.
struct ChartOptions {
  /// The y column or field by position (--col N), unless `colName` names it (--col NAME).
  int16_t col = 1;
  std::optional<std::string> colName;
  std::optional<std::string> title;
  std::optional<platform::OleColor> graphBack, graphFore, xColor, yColor, titleColor;
  std::optional<int16_t> axesFontSize, titleFontSize;
  float widthTwips = 6495;  // the control's design size
  float heightTwips = 4710;
  /// The --size argument as given, for messages.
  std::string sizeText = "6495x4710tw";
  std::optional<std::string> bitmapPath;    // -o FILE.bmp
  std::optional<std::string> snapshotPath;  // --snapshot FILE.png|.svg|.pdf|-
  /// The snapshot's format: --snapshot-format, else the snapshot's extension (PNG for -).
  PictureFormat snapshotFormat = PictureFormat::Png;
  int snapshotScale = 1;  // --scale S, 1 to 4
  bool show = false;
  /// With --show: the window closes this long after the drawing (--close-after-ms N).
  std::optional<std::chrono::milliseconds> closeAfter;
  bool help = false;
  bool version = false;
  /// --verbose: says which library the control came from.
  bool verbose = false;
  /// -o or --snapshot writes to standard output: "-", or a name of the file standard
  /// output is open on (/dev/stdout, /dev/fd/1, or the same device and inode).
  bool bitmapToOutput = false;
  bool snapshotToOutput = false;
  /// Arguments that are not common options, in order, for the subcommand to read; an own
  /// option given as --name=value comes as two arguments, "--name" and "value".
  std::vector<std::string> rest;
  /// The arguments after "--", which are never options.
  std::vector<std::string> operands;

  // The chart beyond the specified members; each is set on the control only when given.
  /// --col 1,2,3 (numbers or names): the columns after the first, one series each.
  std::vector<std::string> moreColumns;
  /// --series FILE[:COL], repeatable: one more series each, from another CSV file.
  std::vector<std::string> moreSeries;
  std::optional<std::string> xAxisTitle, yAxisTitle;
  std::optional<int16_t> tickStyle;  // --ticks fixed|round
  bool grid = false, legend = false, logX = false, logY = false, timeX = false, gaps = false;
  std::optional<std::string> timeZone;  // --tz utc|local
  std::optional<double> headroom;
  /// --view XMIN,XMAX[,YMIN,YMAX]; the y bounds, when left out, are the data's.
  std::vector<double> view;
};

/// The options a subcommand reads itself, by name ("--sqlite"), so that parseChartOptions
/// can split "--sqlite=FILE" and refuse "--reduce=yes".
struct OwnOptions {
  std::vector<std::string_view> withValue;
  std::vector<std::string_view> flags;
};

/// The smallest and largest font size the options take, in points.
inline constexpr int kSmallestFontSize = 1;
inline constexpr int kLargestFontSize = 2048;

/// Reads one --col value (a number or a name) into `options`' col and colName.
void parseColumnArgument(const std::string& text, ChartOptions& options);

/// "WxH" in pixels (15 twips each) or "WxHtw" in twips, both positive.
void parseSizeArgument(const std::string& text, float& widthTwips, float& heightTwips);

/// A length of time given in seconds ("2", "0.5"), more than 0 and at most a day: a
/// UsageError naming `option` for anything else.
std::chrono::milliseconds parseSeconds(const std::string& option, const std::string& text);

/// Reads the common options out of `arguments`; everything else is kept in `rest`, in order,
/// for the subcommand's own options and operands, and what follows "--" in `operands`. An
/// option that takes a value takes it as the next argument or after '=' (--col=2). A bad
/// value raises UsageError, and so do a value given to a flag and -o and --snapshot naming
/// the same file (or both standard output), which would keep only one.
ChartOptions parseChartOptions(const std::vector<std::string>& arguments, const OwnOptions& own = {});

/// The bytes of the pixels a PNG snapshot paints at the options' size and scale, four a
/// pixel; 0 when no PNG snapshot is asked for. A subcommand reserving memory for its data
/// can make it this large, so the picture reuses the data's memory once it is drawn.
std::size_t snapshotRasterBytes(const ChartOptions& options);

/// The help text of the common options, the snapshot formats from the table of picture formats.
std::string chartOptionsHelp();

}  // namespace tessil::host
