// Parsing the chart subcommands' common options.
#include "host/commands/chart_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "host/console/color_argument.h"
#include "host/console/printable_text.h"
#include "host/console/standard_output.h"
#include "platform/elements/picture_box.h"

namespace tessil::host {

namespace {

// Held as float, the type of the width and height in ChartOptions that parseSizeArgument fills in.
constexpr auto kTwipsPerPixel = static_cast<float>(platform::kTwipsPerPixel);
// Standard output has no extension to tell the format by.
constexpr PictureFormat kStandardOutputFormat = PictureFormat::Png;

// Makes user text fit to print inside a one-line error: printableText cuts it to
// kQuotedFieldLimit, and the quotes keep an empty value visible as ''.
std::string quotedArgument(std::string_view text) { return "'" + printableText(text, kQuotedFieldLimit) + "'"; }

// Reads into an int first, so that a value such as 40000 is parsed and then refused by the range
// test instead of being narrowed. The whole text must be consumed: "12a" stops at the 'a' and is
// refused, and an empty text fails with an error code. from_chars takes no leading space or plus
// sign, so " 3" and "+3" are refused too.
int16_t parseInt16(const std::string& option, const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < std::numeric_limits<int16_t>::min() ||
      value > std::numeric_limits<int16_t>::max())
    throw UsageError(option + " takes a whole number from -32768 to 32767, not " + quotedArgument(text));
  return static_cast<int16_t>(value);
}

// --col takes a position, a whole number, or else the name of a column or field.
// --col takes one column, or several separated by commas: the first is drawn as before,
// each other one as a series of its own.
void parseColumns(const std::string& option, const std::string& text, ChartOptions& options);

// Decides between position and name by whether the whole text reads as an integer: "2" is a
// position, while "2nd" stops at the 'n' and becomes a name. Setting colName is what marks the
// choice of a name; col keeps its earlier value in that case.
void parseColumn(const std::string& option, const std::string& text, ChartOptions& options) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars moves its end past all the digits even when the number does not fit, so 99999999999
  // still counts as whole.
  const bool whole = end == text.data() + text.size() && !text.empty();
  // An out-of-range number is let through on purpose: parseInt16 then raises its range error,
  // where otherwise the digits would be taken for a column's name.
  if (!whole || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    if (text.empty()) throw UsageError(option + " takes a column number or name, not ''");
    options.colName = text;
    return;
  }
  options.col = parseInt16(option, text);
  // Clears a name left by an earlier --col, so that the last one given decides.
  options.colName.reset();
}

// Only the first column is parsed into col or colName; the others are kept as text in moreColumns,
// whether numbers or names. "2,x,5" gives col 2 and moreColumns "x" and "5". The split comes
// before any look at names, so a column whose name holds a comma cannot be named here.
void parseColumns(const std::string& option, const std::string& text, ChartOptions& options) {
  // A repeated --col replaces the whole earlier list and does not add to it.
  options.moreColumns.clear();
  const auto comma = text.find(',');
  if (comma == std::string::npos) return parseColumn(option, text, options);
  parseColumn(option, text.substr(0, comma), options);
  std::string_view rest = std::string_view(text).substr(comma + 1);
  while (true) {
    const auto next = rest.find(',');
    const std::string column(rest.substr(0, next));
    // Catches "2,,5" and a trailing comma as in "2,". An empty first column, as in ",x", has
    // already been refused by parseColumn.
    if (column.empty()) throw UsageError(option + " takes columns separated by commas, not " + quotedArgument(text));
    options.moreColumns.push_back(column);
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
}

// from_chars ignores the locale, so the decimal separator is always a point. It also accepts "inf"
// and "nan", which is why the result must pass isfinite before it is returned.
double parseNumber(const std::string& option, const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
    throw UsageError(option + " takes a number, not " + quotedArgument(text));
  return value;
}

// Each piece between commas goes through parseNumber, so an empty one ("0,10,") is refused there
// with the option's name. The count is checked last: "0,10" gives the x bounds alone and
// "0,10,-1,1" both axes, while one, three or more than four numbers are refused.
std::vector<double> parseView(const std::string& option, const std::string& text) {
  std::vector<double> bounds;
  std::string_view rest = text;
  while (true) {
    const auto next = rest.find(',');
    bounds.push_back(parseNumber(option, std::string(rest.substr(0, next))));
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  if (bounds.size() != 2 && bounds.size() != 4)
    throw UsageError(option + " takes XMIN,XMAX or XMIN,XMAX,YMIN,YMAX, not " + quotedArgument(text));
  return bounds;
}

// -o writes the plot surface as a bitmap whatever the name says; a name that promises
// another format would mislead, so it is refused rather than written as a BMP.
void checkBitmapName(const std::string& path) {
  const auto dot = path.rfind('.');
  // A dot followed by a slash belongs to a folder: "out.d/graph" has no extension, and neither has
  // "-", so both pass.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return;
  std::string extension = path.substr(dot + 1);
  // Lowers ASCII letters by hand, independent of the locale, so "PNG" is caught like "png".
  // Extensions outside the list below are let through.
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* picture : {"png", "svg", "pdf", "jpg", "jpeg", "gif", "tif", "tiff", "webp"})
    if (extension == picture)
      throw UsageError("-o writes the plot surface as a BMP file, not ." + extension + " (" + quotedArgument(path) +
                       "): use --snapshot FILE for a picture of the whole control");
}

// Zero is accepted, as only a negative value is refused. The text must be digits to its end, so
// "500ms" is an error.
std::chrono::milliseconds parseMilliseconds(const std::string& option, const std::string& text) {
  long long value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0)
    throw UsageError(option + " takes a number of milliseconds, not " + quotedArgument(text));
  return std::chrono::milliseconds(value);
}

// Two spellings of one file: the same text, or the same file once links and dots are
// resolved (the file need not exist yet).
bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // "-" stands for standard output, not for a file of that name, so it must not be resolved as a
  // path. Both pictures going to standard output is a separate test in parseChartOptions.
  if (a == "-" || b == "-") return false;
  // The overloads taking an error code keep weakly_canonical from throwing on a path it cannot
  // resolve. If either path fails, the two count as different and the parse goes on.
  std::error_code ignoredA, ignoredB;
  const auto canonicalA = std::filesystem::weakly_canonical(a, ignoredA);
  const auto canonicalB = std::filesystem::weakly_canonical(b, ignoredB);
  return !ignoredA && !ignoredB && canonicalA == canonicalB;
}

platform::OleColor parseColor(const std::string& option, const std::string& text) {
  const auto color = parseColorArgument(text);
  if (!color) throw UsageError(option + " takes a colour name or #RRGGBB, not " + quotedArgument(text));
  return *color;
}

// A font size in points, within what the control draws; the option parser refuses the
// rest by the option's name, before any control is made.
int16_t parseFontSize(const std::string& option, const std::string& text) {
  // The narrowing cast at the end relies on the limits tested here: kLargestFontSize has to stay
  // within int16_t.
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < kSmallestFontSize || value > kLargestFontSize)
    throw UsageError(option + " takes a size in points from " + std::to_string(kSmallestFontSize) + " to " +
                     std::to_string(kLargestFontSize) + ", not " + quotedArgument(text));
  return static_cast<int16_t>(value);
}

PictureFormat parseFormat(const std::string& option, const std::string& text) {
  const auto format = pictureFormatNamed(text);
  if (!format)
    throw UsageError(option + " takes " + pictureFormatList(PictureFormats::Snapshots, "", "or") + ", not " +
                     quotedArgument(text));
  return *format;
}

int parseScale(const std::string& option, const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < kMinPictureScale || value > kMaxPictureScale)
    throw UsageError(option + " takes a whole number from 1 to 4, not " + quotedArgument(text));
  return value;
}

}  // namespace

// The test is written !(seconds > 0) so that "nan", which from_chars accepts, is refused along
// with zero and negatives; "inf" falls to the upper limit. The value is rounded to whole
// milliseconds: 0.25 gives 250, while 0.0004 rounds to 0 and is raised to 1.
std::chrono::milliseconds parseSeconds(const std::string& option, const std::string& text) {
  double seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  constexpr double kDay = 24 * 60 * 60;
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !(seconds > 0) || seconds > kDay)
    throw UsageError(option + " takes a number of seconds above 0 and up to a day, not " + quotedArgument(text));
  // At least a millisecond, so that a small interval never becomes none.
  return std::max(std::chrono::milliseconds{1}, std::chrono::milliseconds(std::llround(seconds * 1000)));
}

// Takes exactly one column: a comma is not a separator here but part of the name, and moreColumns
// is left alone. Errors name --col wherever the text came from.
void parseColumnArgument(const std::string& text, ChartOptions& options) { parseColumn("--col", text, options); }

// Both results are written only after every check has passed, so a refused text leaves the
// caller's sizes as they were. At 15 twips a pixel, "433x314" gives 6495 by 4710, the same as
// "6495x4710tw" with its scale of 1.
void parseSizeArgument(const std::string& text, float& widthTwips, float& heightTwips) {
  std::string_view s = text;
  const bool twips = s.size() > 2 && s.substr(s.size() - 2) == "tw";
  if (twips) s.remove_suffix(2);
  const auto cross = s.find('x');
  double w = 0, h = 0;
  bool ok = cross != std::string_view::npos;
  if (ok) {
    // Each number must end exactly at its boundary, the 'x' for the width and the end of the text
    // for the height, so "433 x314" and "433x314px" are refused.
    const auto [e1, c1] = std::from_chars(s.data(), s.data() + cross, w);
    const auto [e2, c2] = std::from_chars(s.data() + cross + 1, s.data() + s.size(), h);
    ok = c1 == std::errc() && e1 == s.data() + cross && c2 == std::errc() && e2 == s.data() + s.size();
  }
  const double scale = twips ? 1 : kTwipsPerPixel;
  // The upper limit applies after scaling, so it is the same 10,000,000 twips in either unit. It
  // also bounds the product that snapshotRasterBytes computes later.
  ok = ok && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && w * scale < 1e7 && h * scale < 1e7;
  if (!ok)
    throw UsageError("--size takes WxH in pixels or WxHtw in twips, such as 433x314 or 6495x4710tw, not " +
                     quotedArgument(text));
  widthTwips = static_cast<float>(w * scale);
  heightTwips = static_cast<float>(h * scale);
}

// Walks the arguments once, filling the common options and passing on in `rest`, in their order,
// the subcommand's own options and whatever is not recognised. Common names are compared first, so
// a subcommand's own option cannot take over one of them. Rules that involve two options are
// checked after the loop, so the order on the command line does not matter to them. Raises
// UsageError at the first problem found.
ChartOptions parseChartOptions(const std::vector<std::string>& arguments, const OwnOptions& own) {
  ChartOptions options;
  // Format and scale stay optional until the end, because "not given" must be told apart from a
  // default: giving either without --snapshot is an error.
  std::optional<PictureFormat> format;
  std::optional<int> scale;
  const auto isOwn = [](const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Tested before anything else, so nothing after "--" is read as an option; it all goes to
    // `operands`, apart from `rest`. A "--" standing where an option expects its value is consumed
    // by value() and does not end the options.
    if (arguments[i] == "--") {
      options.operands.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
      break;
    }
    // --name=value is --name followed by value; '=' is looked for only in a long option.
    std::string a = arguments[i];
    std::optional<std::string> attached;
    // Only the first '=' splits, so "--title=a=b" gives the title "a=b". A short option is never
    // split: "-o=x" matches nothing and goes to `rest` whole.
    if (const auto equals = a.find('='); a.starts_with("--") && equals != std::string::npos) {
      attached = a.substr(equals + 1);
      a.resize(equals);
    }
    // Yields the value of the current option: the part after '=' if there was one, else the next
    // argument, moving `i` past it. That argument is taken as it is, even when it starts with '-',
    // so "--view -5,5" works. Call it at most once per option, since a second call would consume a
    // further argument.
    auto value = [&]() -> std::string {
      // Taking the value also empties `attached`; the check at the end of the loop reads a value
      // still there as one given to a flag.
      if (attached) return *std::exchange(attached, std::nullopt);
      if (i + 1 >= arguments.size()) throw UsageError(a + " needs a value");
      return arguments[++i];
    };
    if (a == "--help" || a == "-h")
      options.help = true;
    else if (a == "--version" || a == "-V")
      options.version = true;
    else if (a == "--col")
      parseColumns(a, value(), options);
    else if (a == "--series")
      options.moreSeries.push_back(value());
    else if (a == "--x-title")
      options.xAxisTitle = value();
    else if (a == "--y-title")
      options.yAxisTitle = value();
    else if (a == "--ticks") {
      const std::string style = value();
      if (style != "round" && style != "fixed")
        throw UsageError(a + " takes round or fixed, not " + quotedArgument(style));
      options.tickStyle = style == "round" ? 1 : 0;
    } else if (a == "--grid")
      options.grid = true;
    else if (a == "--legend")
      options.legend = true;
    else if (a == "--log-x")
      options.logX = true;
    else if (a == "--log-y")
      options.logY = true;
    else if (a == "--time-x")
      options.timeX = true;
    else if (a == "--gaps")
      options.gaps = true;
    else if (a == "--tz") {
      const std::string zone = value();
      if (zone != "local" && zone != "utc") throw UsageError(a + " takes local or utc, not " + quotedArgument(zone));
      options.timeZone = zone;
    } else if (a == "--headroom")
      options.headroom = parseNumber(a, value());
    else if (a == "--view")
      options.view = parseView(a, value());
    else if (a == "--title")
      options.title = value();
    else if (a == "--graph-back")
      options.graphBack = parseColor(a, value());
    else if (a == "--graph-fore")
      options.graphFore = parseColor(a, value());
    else if (a == "--x-color")
      options.xColor = parseColor(a, value());
    else if (a == "--y-color")
      options.yColor = parseColor(a, value());
    else if (a == "--title-color")
      options.titleColor = parseColor(a, value());
    else if (a == "--axes-font-size")
      options.axesFontSize = parseFontSize(a, value());
    else if (a == "--title-font-size")
      options.titleFontSize = parseFontSize(a, value());
    else if (a == "--size") {
      // The text is kept as typed beside the twips parsed from it.
      options.sizeText = value();
      parseSizeArgument(options.sizeText, options.widthTwips, options.heightTwips);
    } else if (a == "-o" || a == "--output") {
      options.bitmapPath = value();
      checkBitmapName(*options.bitmapPath);
    } else if (a == "--snapshot")
      options.snapshotPath = value();
    else if (a == "--snapshot-format")
      format = parseFormat(a, value());
    else if (a == "--scale")
      scale = parseScale(a, value());
    else if (a == "--show")
      options.show = true;
    else if (a == "--verbose")
      options.verbose = true;
    else if (a == "--close-after-ms")
      options.closeAfter = parseMilliseconds(a, value());
    else if (isOwn(own.withValue, a)) {
      // Name and value go on as two entries however they were typed: "--coef=1,2" arrives in
      // `rest` as "--coef" and then "1,2", so the subcommand has one form to read.
      options.rest.push_back(a);
      options.rest.push_back(value());
    } else if (isOwn(own.flags, a))
      options.rest.push_back(a);
    else {
      // Not an option of this command: the subcommand says what is wrong with it.
      options.rest.push_back(arguments[i]);
      // Without this the check below would report "takes no value" for an unknown option such as
      // "--foo=1", before the subcommand can name it as unknown.
      attached.reset();
    }
    // Reached with a value still attached when a flag was given one, such as "--grid=yes", since
    // flags do not call value().
    if (attached) throw UsageError(a + " takes no value, not " + quotedArgument(*attached));
  }
  if (options.closeAfter && !options.show) throw UsageError("--close-after-ms goes with --show");
  if ((format || scale) && !options.snapshotPath)
    throw UsageError(std::string(format ? "--snapshot-format" : "--scale") + " goes with --snapshot");
  options.bitmapToOutput = options.bitmapPath && namesStandardOutput(*options.bitmapPath);
  options.snapshotToOutput = options.snapshotPath && namesStandardOutput(*options.snapshotPath);
  if (options.snapshotPath) {
    // The format is settled in order: --snapshot-format wins, then the path's extension, then PNG
    // for standard output. "--snapshot chart.svg --snapshot-format png" therefore writes PNG into
    // chart.svg.
    if (!format && *options.snapshotPath != "-") format = pictureFormatOfPath(*options.snapshotPath);
    // Standard output has no extension to tell the format by: PNG, unless its name has one.
    if (!format && !options.snapshotToOutput)
      throw UsageError("cannot tell the format of " + quotedArgument(*options.snapshotPath) + ": name a " +
                       pictureFormatList(PictureFormats::Snapshots, ".", "or") + " file, or give --snapshot-format");
    options.snapshotFormat = format.value_or(kStandardOutputFormat);
    options.snapshotScale = scale.value_or(1);
  }
  // Standard output needs its own test, because sameFile answers false when just one of the names
  // is "-", even if the other name also leads to standard output.
  if (options.bitmapPath && options.snapshotPath &&
      ((options.bitmapToOutput && options.snapshotToOutput) || sameFile(*options.bitmapPath, *options.snapshotPath)))
    throw UsageError("-o and --snapshot name the same file, " +
                     printableText(*options.snapshotPath, kQuotedFieldLimit) + ": give each picture its own");
  return options;
}

// Size in bytes of the uncompressed picture at four bytes a pixel, or 0 when no PNG snapshot is
// asked for. For a control of 433 by 314 pixels at scale 2 that is 866 * 628 * 4 = 2175392.
std::size_t snapshotRasterBytes(const ChartOptions& options) {
  if (!options.snapshotPath || options.snapshotFormat != PictureFormat::Png) return 0;
  const auto side = [&options](float twips) {
    // A negative pixel count is raised to 0 before the cast, which would otherwise turn it into a
    // huge unsigned number. The multiplication is done in size_t because large sizes at scale 4
    // exceed an int.
    return static_cast<std::size_t>(std::max(platform::twipsToPixels(twips), 0)) *
           static_cast<std::size_t>(options.snapshotScale);
  };
  return side(options.widthTwips) * side(options.heightTwips) * 4;
}

std::string chartOptionsHelp() {
  // The snapshot formats and scales as the table of picture formats has them.
  std::string formats = pictureFormatList(PictureFormats::Snapshots, "", "or");
  // Marks the default by finding the entry's name in the list just built, so pictureFormatList
  // must spell the name as the table does. Tied to kStandardOutputFormat, the note follows that
  // constant when it changes.
  for (const PictureFormatEntry& entry : pictureFormats())
    if (entry.format == kStandardOutputFormat)
      formats.insert(formats.find(entry.name) + entry.name.size(), " (default for -)");
  const std::string scales = std::to_string(kMinPictureScale) + " to " + std::to_string(kMaxPictureScale);
  // The text is one run of adjacent literals, broken only where a computed list is joined in. An
  // option added to parseChartOptions has to be added here by hand, with continuation lines
  // indented to the description column.
  return "  --col N|NAME            the y column, by position (default 1) or by its name in\n"
         "                          the header or query; N,N,... draws one series a column\n"
         "                          or field, each named by the header or the field\n"
         "  --series FILE[:COL]     (table) one more series from another CSV file, its\n"
         "                          column COL (default 1); repeatable\n"
         "  --x-title TEXT          the title under the x axis\n"
         "  --y-title TEXT          the title beside the y axis\n"
         "  --ticks round|fixed     round numbers with tick marks, or the five fixed labels\n"
         "                          (default)\n"
         "  --grid                  light lines at the ticks, under the curves\n"
         "  --legend                a legend of the series in the emptiest corner\n"
         "  --log-x                 a logarithmic x axis\n"
         "  --log-y                 a logarithmic y axis\n"
         "  --time-x                x as seconds since 1970-01-01 UTC, labelled as dates\n"
         "  --tz local|utc          the time zone of --time-x's labels (default utc)\n"
         "  --gaps                  a missing value breaks the line: NaN or an empty field\n"
         "                          of a table (not with --reduce), NULL or NaN of a query\n"
         "  --headroom N            what the fixed ticks add to the largest y (default 10)\n"
         "  --view XMIN,XMAX[,YMIN,YMAX]\n"
         "                          the window of the data to show\n"
         "  --title TEXT            the chart's title\n"
         "  --graph-back COLOUR     plot background (a name such as navy, or #RRGGBB)\n"
         "  --graph-fore COLOUR     curve colour\n"
         "  --x-color COLOUR        x tick label colour\n"
         "  --y-color COLOUR        y tick label colour\n"
         "  --title-color COLOUR    title colour\n"
         "  --axes-font-size N      tick label font size in points, 1 to 2048\n"
         "  --title-font-size N     title font size in points, 1 to 2048\n"
         "  --size WxH              control size in pixels, or WxHtw in twips (default 6495x4710tw)\n"
         "  -o FILE.bmp             save the plot surface as a bitmap\n"
         "  --snapshot FILE         save the whole control as FILE" +
         pictureFormatList(PictureFormats::Snapshots, ".", "or") +
         "\n"
         "                          (- writes it to standard output)\n"
         "  --snapshot-format F     the snapshot's format: " +
         formats +
         "\n"
         "  --scale S               the snapshot's scale, " +
         scales +
         " (default 1)\n"
         "  --verbose               say which library the control comes from\n"
         "  --show                  show the control in a window until it is closed\n"
         "                          (Escape or q close it too)\n"
         "  --close-after-ms N      with --show: close the window N milliseconds after the\n"
         "                          drawing, answering message boxes after N milliseconds\n"
         "  --help                  print this help (or -h)\n"
         "  --version               print the version (or -V)\n"
         "An option's value may follow it after '=' (--col=2); -- ends the options.\n";
}

}  // namespace tessil::host
