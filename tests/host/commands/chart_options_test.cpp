// The chart subcommands' common options.
#include "host/commands/chart_options.h"

#include <gtest/gtest.h>

namespace tessil::host {
namespace {

// Returns the text of the UsageError, or "" when the arguments parse. A test can therefore compare
// one string for both outcomes, and an exception of another type escapes and fails the test.
std::string usageErrorOf(const std::vector<std::string>& arguments) {
  try {
    parseChartOptions(arguments);
  } catch (const UsageError& e) {
    return e.what();
  }
  return "";
}

TEST(ChartOptions, ReadsEveryCommonOptionAndKeepsTheRest) {
  // The list opens with an operand and closes with `--from 0`, which the parser does not know.
  // Both must come back in `rest` in their original order, with the values of the known options
  // taken out from between them.
  const auto o = parseChartOptions({"points.csv", "--col",
                                    "2",          "--title",
                                    "Presión",    "--graph-back",
                                    "navy",       "--graph-fore",
                                    "#FF0000",    "--x-color",
                                    "red",        "--y-color",
                                    "blue",       "--title-color",
                                    "black",      "--axes-font-size",
                                    "12",         "--title-font-size",
                                    "18",         "--size",
                                    "400x300",    "-o",
                                    "g.bmp",      "--snapshot",
                                    "c.png",      "--show",
                                    "--from",     "0"});
  EXPECT_EQ(o.col, 2);
  EXPECT_EQ(o.title, "Presión");
  // Colours hold blue in the high byte and red in the low one, the reverse of #RRGGBB: navy is
  // #000080 and reads as 0x800000, and #FF0000 reads as 0x0000FF.
  EXPECT_EQ(o.graphBack, 0x800000);
  EXPECT_EQ(o.graphFore, 0x0000FF);
  EXPECT_EQ(o.axesFontSize, 12);
  EXPECT_EQ(o.titleFontSize, 18);
  // A plain size is in pixels and is stored as twips at 15 to the pixel: 400 * 15 = 6000 and 300 *
  // 15 = 4500.
  EXPECT_EQ(o.widthTwips, 6000);
  EXPECT_EQ(o.heightTwips, 4500);
  EXPECT_EQ(o.bitmapPath, "g.bmp");
  EXPECT_EQ(o.snapshotPath, "c.png");
  EXPECT_TRUE(o.show);
  EXPECT_EQ(o.rest, (std::vector<std::string>{"points.csv", "--from", "0"}));
  // With the `tw` suffix the numbers are already twips and are kept unscaled. 6495x4710 is 433 by
  // 314 pixels.
  const auto twips = parseChartOptions({"--size", "6495x4710tw"});
  EXPECT_EQ(twips.widthTwips, 6495);
  EXPECT_EQ(twips.heightTwips, 4710);
  const auto defaults = parseChartOptions({});
  EXPECT_EQ(defaults.widthTwips, 6495);
  EXPECT_EQ(defaults.col, 1);
}

// The count is width * height * 4 bytes for a PNG snapshot, with the scale applied to both sides:
// the default 433 by 314 becomes 1299 by 942 at scale 3, nine times the bytes. A bitmap from -o,
// an SVG or a PDF counts as 0.
TEST(ChartOptions, SnapshotRasterBytesAreThePngsPixelsAtItsScale) {
  const struct {
    std::vector<std::string> arguments;
    std::size_t bytes;
  } cases[] = {
      {{}, 0},
      {{"-o", "g.bmp"}, 0},
      {{"--snapshot", "c.png"}, std::size_t{433} * 314 * 4},
      {{"--snapshot", "c.png", "--scale", "3"}, std::size_t{1299} * 942 * 4},
      {{"--snapshot", "-"}, std::size_t{433} * 314 * 4},
      {{"--size", "400x300", "--snapshot", "c.png"}, std::size_t{400} * 300 * 4},
      {{"--snapshot", "c.svg"}, 0},
      {{"--snapshot", "-", "--snapshot-format", "pdf"}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(snapshotRasterBytes(parseChartOptions(c.arguments)), c.bytes) << ::testing::PrintToString(c.arguments);
}

TEST(ChartOptions, ABadValueIsOneClearLine) {
  EXPECT_EQ(usageErrorOf({"--col"}), "--col needs a value");
  // 40000 is a well-formed number but lies outside the signed 16-bit range, so it gets the range
  // message.
  EXPECT_EQ(usageErrorOf({"--col", "40000"}), "--col takes a whole number from -32768 to 32767, not '40000'");
  EXPECT_EQ(usageErrorOf({"--graph-fore", "reddish"}), "--graph-fore takes a colour name or #RRGGBB, not 'reddish'");
  // Each size breaks one rule: a missing height, a zero width, a negative width, letters, an
  // unknown suffix, an exponent. Only the presence of an error is checked, not its wording.
  for (const char* size : {"400", "0x300", "-4x3", "axb", "400x300px", "1e9x10"})
    EXPECT_NE(usageErrorOf({"--size", size}), "") << size;
}

TEST(ChartOptions, ValuesFollowAnEqualsSignAndTwoDashesEndTheOptions) {
  // The first list names options that take a value and the second names flags. The parser needs
  // the difference to know whether the next argument belongs to the option before it.
  const OwnOptions own{{"--sqlite", "--sql"}, {"--reduce"}};
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> rest;
    std::vector<std::string> operands;
  } cases[] = {
      {{"--col=2", "--title=a=b", "-o", "g.bmp"}, {}, {}},
      {{"--col", "2", "--title", "a=b", "--output=g.bmp"}, {}, {}},
      // The subcommand's own options come through as name and value either way.
      {{"--sqlite=p.db", "--sql", "SELECT 1", "--reduce"}, {"--sqlite", "p.db", "--sql", "SELECT 1", "--reduce"}, {}},
      // After --, nothing is an option, -- itself included.
      {{"-o", "g.bmp", "--", "-dash.csv", "--col=2", "--"}, {}, {"-dash.csv", "--col=2", "--"}},
      // An option's value may be -- itself.
      {{"--title", "--", "x.csv"}, {"x.csv"}, {}},
      // Options the command does not know stay as they are, for it to refuse.
      {{"--from=1", "-x=2"}, {"--from=1", "-x=2"}, {}},
  };
  for (const auto& c : cases) {
    // `rest` gets what the parser leaves over before `--`, and `operands` what follows it. Keeping
    // them apart lets a file called -dash.csv reach the command without being mistaken for an
    // option.
    const auto o = parseChartOptions(c.arguments, own);
    EXPECT_EQ(o.rest, c.rest) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(o.operands, c.operands) << ::testing::PrintToString(c.arguments);
  }
  // Only the first equals sign separates name from value, so `--title=a=b` gives the title "a=b".
  // 2048 is the largest font size accepted.
  const auto attached = parseChartOptions({"--col=2", "--title=a=b", "--output=g.bmp", "--axes-font-size=2048"});
  EXPECT_EQ(attached.col, 2);
  EXPECT_EQ(attached.title, "a=b");
  EXPECT_EQ(attached.bitmapPath, "g.bmp");
  EXPECT_EQ(attached.axesFontSize, 2048);
  // An option that needs a value takes the next argument whatever it is, so this `--` is the title
  // and does not end the options.
  EXPECT_EQ(parseChartOptions({"--title", "--"}).title, "--");
  EXPECT_TRUE(parseChartOptions({"-h"}).help);
  EXPECT_TRUE(parseChartOptions({"-V"}).version);
}

TEST(ChartOptions, FlagsTakeNoValueAndFontSizesStayWithinWhatIsDrawn) {
  EXPECT_EQ(usageErrorOf({"--show=yes"}), "--show takes no value, not 'yes'");
  // An empty value after the equals sign counts as a value that was given, so the message differs
  // from the "needs a value" of a bare `--col`.
  EXPECT_EQ(usageErrorOf({"--col="}), "--col takes a column number or name, not ''");
  EXPECT_EQ(usageErrorOf({"--axes-font-size", "0"}), "--axes-font-size takes a size in points from 1 to 2048, not '0'");
  EXPECT_EQ(usageErrorOf({"--title-font-size=2049"}),
            "--title-font-size takes a size in points from 1 to 2048, not '2049'");
  // The -3 is taken as the option's value despite its dash, so the error is about the range.
  EXPECT_EQ(usageErrorOf({"--title-font-size", "-3"}),
            "--title-font-size takes a size in points from 1 to 2048, not '-3'");
  EXPECT_EQ(parseChartOptions({"--title-font-size", "1"}).titleFontSize, 1);
  // A value echoed in an error is cut short.
  EXPECT_EQ(usageErrorOf({"--graph-back", std::string(100000, 'x')}),
            "--graph-back takes a colour name or #RRGGBB, not '" + std::string(60, 'x') + "...'");
}

TEST(ChartOptions, StandardOutputByItsKernelNamesIsStandardOutput) {
  for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    const auto o = parseChartOptions({"-o", name});
    EXPECT_TRUE(o.bitmapToOutput) << name;
    EXPECT_FALSE(o.snapshotToOutput) << name;
    const auto snapshot = parseChartOptions({"--snapshot", name});
    EXPECT_TRUE(snapshot.snapshotToOutput) << name;
    // None of these names has an extension to choose a format by, so PNG is the default until
    // `--snapshot-format` says otherwise.
    EXPECT_EQ(snapshot.snapshotFormat, PictureFormat::Png) << name;
  }
  EXPECT_FALSE(parseChartOptions({"-o", "g.bmp"}).bitmapToOutput);
  EXPECT_EQ(parseChartOptions({"--snapshot", "/dev/stdout", "--snapshot-format", "svg"}).snapshotFormat,
            PictureFormat::Svg);
  // The names are compared by where they lead, not by spelling: /dev/fd/1 and - are both standard
  // output, which cannot hold two pictures.
  EXPECT_EQ(usageErrorOf({"-o", "/dev/fd/1", "--snapshot", "-"}),
            "-o and --snapshot name the same file, -: give each picture its own");
}

}  // namespace
}  // namespace tessil::host
