// The chart subcommands' common options.
#include "host/commands/chart_options.h"

#include <gtest/gtest.h>

namespace tessil::host {
namespace {

// Returns the message of the UsageError that parsing throws, or an empty string when the arguments
// are accepted. Only UsageError is caught, so another exception type escapes and fails the calling
// test.
std::string usageErrorOf(const std::vector<std::string>& arguments) {
  try {
    parseChartOptions(arguments);
  } catch (const UsageError& e) {
    return e.what();
  }
  return "";
}

TEST(ChartOptions, ReadsEveryCommonOptionAndKeepsTheRest) {
  // "--from" is not a common option, so it and its value must come back in `rest`, in the order
  // given, beside the file name.
  const auto o = parseChartOptions({"points.csv", "--col", "2", "--title", "Presión", "--graph-back", "navy",
                                    "--graph-fore", "#FF0000", "--x-color", "red", "--y-color", "blue",
                                    "--title-color", "black", "--axes-font-size", "12", "--title-font-size", "18",
                                    "--size", "400x300", "-o", "g.bmp", "--snapshot", "c.png", "--show", "--from", "0"});
  EXPECT_EQ(o.col, 2);
  EXPECT_EQ(o.title, "Presión");
  // Colours are held with blue in the high byte and red in the low one: navy, #000080, becomes
  // 0x800000, and #FF0000 becomes 0x0000FF.
  EXPECT_EQ(o.graphBack, 0x800000);
  EXPECT_EQ(o.graphFore, 0x0000FF);
  EXPECT_EQ(o.axesFontSize, 12);
  EXPECT_EQ(o.titleFontSize, 18);
  // A size without a suffix is in pixels, at 15 twips each: 400 x 15 = 6000 and 300 x 15 = 4500.
  EXPECT_EQ(o.widthTwips, 6000);
  EXPECT_EQ(o.heightTwips, 4500);
  EXPECT_EQ(o.bitmapPath, "g.bmp");
  EXPECT_EQ(o.snapshotPath, "c.png");
  EXPECT_TRUE(o.show);
  EXPECT_EQ(o.rest, (std::vector<std::string>{"points.csv", "--from", "0"}));
  // With the "tw" suffix the numbers are twips already and are stored unscaled. These two are also
  // the defaults, 433 by 314 pixels.
  const auto twips = parseChartOptions({"--size", "6495x4710tw"});
  EXPECT_EQ(twips.widthTwips, 6495);
  EXPECT_EQ(twips.heightTwips, 4710);
  const auto defaults = parseChartOptions({});
  EXPECT_EQ(defaults.widthTwips, 6495);
  EXPECT_EQ(defaults.col, 1);
}

TEST(ChartOptions, SnapshotRasterBytesAreThePngsPixelsAtItsScale) {
  // The raster takes four bytes a pixel, so the default size needs 433 x 314 x 4 = 543848. A scale
  // of 3 multiplies both sides, to 1299 x 942. Vector formats, and runs without a snapshot, need
  // 0.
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
  EXPECT_EQ(usageErrorOf({"--col", "40000"}), "--col takes a whole number from -32768 to 32767, not '40000'");
  EXPECT_EQ(usageErrorOf({"--graph-fore", "reddish"}), "--graph-fore takes a colour name or #RRGGBB, not 'reddish'");
  // Each size breaks a different rule: no height, a zero width, a negative width, no digits, an
  // unknown suffix, an exponent. Only the refusal is checked, not its wording.
  for (const char* size : {"400", "0x300", "-4x3", "axb", "400x300px", "1e9x10"})
    EXPECT_NE(usageErrorOf({"--size", size}), "") << size;
}

}  // namespace
}  // namespace tessil::host
