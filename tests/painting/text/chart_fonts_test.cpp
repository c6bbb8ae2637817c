// Text measured in design units and glyphs rasterized by the painter's fonts.
#include "painting/text/chart_fonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/runtime/runtime_error.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

// Checks that text extents grow in proportion to the size, that placed glyphs agree with measured
// ends and rasterized images, and that an unusable font file raises a numbered runtime error. Each
// test gets its own ChartFonts built without a cache path. The face is resolved from a default
// Font and then passed to each call. That resolve runs in a member initializer, so the fonts
// member has to stay declared before the file member.
class PainterFonts : public ::testing::Test {
 protected:
  ChartFonts fonts{std::nullopt};
  FontFile file = fonts.resolve(platform::Font{});
};

TEST_F(PainterFonts, ExtentsAreProportionalToTheSize) {
  for (const std::string text : {"0", "-1000.125", "12.735",
                                 "T\xC3\xADtulo (\xC2\xB0"
                                 "C)",
                                 " ", ""}) {
    SCOPED_TRACE(text);
    const TextExtent small = fonts.measure(text, file, 10), large = fonts.measure(text, file, 40);
    EXPECT_NEAR(large.inkLeft, 4 * small.inkLeft, 1e-9);
    EXPECT_NEAR(large.inkRight, 4 * small.inkRight, 1e-9);
    EXPECT_NEAR(large.ascent, 4 * small.ascent, 1e-9);
    EXPECT_NEAR(large.descent, 4 * small.descent, 1e-9);
  }
  EXPECT_NEAR(fonts.lineHeight(file, 40), 4 * fonts.lineHeight(file, 10), 1e-9);
  EXPECT_GT(fonts.lineHeight(file, 10), 10);  // ascent and descent together pass the em
}

TEST_F(PainterFonts, GlyphsStandOneForEachCodePointWhereTheMeasureEnds) {
  const std::string text = "5.975 \xC2\xB0";
  const auto glyphs = fonts.glyphs(text, file, 20);
  // Seven code points in eight bytes: the degree sign takes two bytes in UTF-8 but must give one
  // glyph.
  ASSERT_EQ(glyphs.size(), 7u);
  EXPECT_EQ(glyphs.front().x, 0);
  for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_GT(glyphs[i].x, glyphs[i - 1].x);
  // The space has no ink: the text up to it ends where the space's pen stands.
  EXPECT_EQ(fonts.measure("5.975 ", file, 20).inkRight, glyphs[6].x);
  EXPECT_TRUE(fonts.glyphImage(file, 20, glyphs[5].index).coverage.empty());

  // This image is still read after the larger one is requested, so if glyphImage returns
  // references into a store, adding an image must not move earlier ones.
  const GlyphImage& five = fonts.glyphImage(file, 20, glyphs[0].index);
  const GlyphImage& fiveLarger = fonts.glyphImage(file, 40, glyphs[0].index);
  ASSERT_FALSE(five.coverage.empty());
  EXPECT_EQ(five.coverage.size(), static_cast<std::size_t>(five.width * five.rows));
  // Rows are whole pixels, so doubling the smaller count also doubles its rounding; two rows of
  // slack cover that.
  EXPECT_NEAR(fiveLarger.rows, 2 * five.rows, 2);
  EXPECT_GT(five.top, 0);  // a digit stands on the baseline
}

TEST_F(PainterFonts, AFileThatIsNoFontIsAFileError) {
  testing::TemporaryFolder folder;
  const auto path = folder.path() / "broken.ttf";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // measure opens the file.
  std::ofstream(path) << "not a font";
  const FontFile broken{path.string(), 0, "Broken"};
  try {
    fonts.measure("1", broken, 10);
    FAIL() << "measured a file that is no font";
  } catch (const platform::RuntimeError& error) {
    EXPECT_EQ(error.number(), 75);
  }
}

}  // namespace
}  // namespace tessil::host
