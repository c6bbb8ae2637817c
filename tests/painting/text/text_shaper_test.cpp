// Text in every script: faces chosen per character, runs shaped and put in the order they are seen.
#include "painting/text/text_shaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "painting/text/chart_fonts.h"
#include "platform/runtime/runtime_error.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

// Checks how text becomes glyphs: UTF-8 is turned into code points, then shaped into runs that
// each have one face and one direction and stand in the order seen from left to right. Most tests
// go through ChartFonts, which picks the faces for a Font; two also call TextShaper directly with
// a list of faces and a test of whether a face can be used. The last test needs no fixture, since
// it builds several ChartFonts in turn over one cache folder to stand for successive runs.
class Shaping : public ::testing::Test {
 protected:
  ShapedText shape(const std::string& text, const platform::Font& font = platform::Font{}) {
    return fonts.shape(shownCodePoints(text), font);
  }
  // Summed over the runs because a text may be split between faces or directions.
  static std::size_t glyphCount(const ShapedText& shaped) {
    std::size_t count = 0;
    for (const ShapedRun& run : shaped.runs) count += run.glyphs.size();
    return count;
  }

  ChartFonts fonts{std::nullopt};
};

TEST_F(Shaping, EveryScriptFindsAFaceThatShowsIt) {
  // The faces come from the fonts installed on the machine, so each script listed here needs one
  // there or its case fails.
  const struct {
    const char* script;
    std::string text;
  } cases[] = {
      {"Latin",
       "\xC3\x9Cn\xC3\xAF"
       "c\xC3\xB6"
       "d\xC3\xA9 (\xC2\xB0"
       "C)"},
      {"Greek", "\xCE\xB8\xCE\xB5\xCF\x81\xCE\xBC\xCE\xBF\xCE\xBA\xCF\x81\xCE\xB1\xCF\x83\xCE\xAF\xCE\xB1"},
      {"Cyrillic", "\xD1\x82\xD0\xB5\xD0\xBC\xD0\xBF\xD0\xB5\xD1\x80\xD0\xB0\xD1\x82\xD1\x83\xD1\x80\xD0\xB0"},
      {"CJK", "\xE6\xB8\xA9\xE5\xBA\xA6 \xE6\xB0\x94\xE5\x8E\x8B"},
      {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
      {"Devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
      {"emoji", "\xF0\x9F\x98\x80 \xF0\x9F\x9A\x80"},
      {"mixed",
       "\xC3\x9Cn\xC3\xAF"
       "c\xC3\xB6"
       "d\xC3\xA9 \xE6\xB8\xA9\xE5\xBA\xA6 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
       "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ShapedText shaped = shape(c.text);
    EXPECT_EQ(shaped.text, c.text);
    // Without this, the loop over the glyphs would pass for a text that gave no runs at all.
    ASSERT_FALSE(shaped.runs.empty());
    // Glyph index 0 is what a font shows for a character it lacks.
    for (const ShapedRun& run : shaped.runs)
      for (const ShapedGlyph& glyph : run.glyphs) EXPECT_NE(glyph.index, 0u) << "a missing glyph in " << run.font.path;
    EXPECT_GT(fonts.measure(shaped, 20).width(), 0);
  }
}

TEST_F(Shaping, ArabicJoinsAndDevanagariFormsConjuncts) {
  // Joined, each letter takes another form than it has alone.
  const ShapedText word = shape("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
  ASSERT_EQ(word.runs.size(), 1u);
  EXPECT_TRUE(word.runs[0].rightToLeft);
  const ShapedText alone = shape("\xD8\xAD");  // the third letter, in its isolated form
  // Five letters give five glyphs, so index 2 is the middle letter from whichever end it is
  // counted.
  ASSERT_EQ(word.runs[0].glyphs.size(), 5u);
  // Right to left: the glyphs as seen go from the last letter to the first.
  EXPECT_NE(word.runs[0].glyphs[2].index, alone.runs[0].glyphs[0].index);
  EXPECT_EQ(word.runs[0].glyphs.front().cluster, 8u);  // the last letter's byte
  EXPECT_EQ(word.runs[0].glyphs.back().cluster, 0u);

  // "स्त" is one conjunct: fewer glyphs than the three characters.
  const ShapedText conjunct = shape("\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4");
  // Counted over the whole text, so the test does not depend on how many glyphs the font uses for
  // the conjunct, only that they are fewer than the characters.
  EXPECT_LT(glyphCount(conjunct), 3u);
}

TEST_F(Shaping, RightToLeftWordsReadFromTheRightInsideALeftToRightLine) {
  // "abc", then two Arabic words with a number between them, then "def".
  const ShapedText line = shape("abc \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 42 \xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 def");
  std::vector<std::string> seen;
  for (const ShapedRun& run : line.runs) seen.push_back(run.text);
  // Only a lower limit, since spaces may join the run on either side of them.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen.front().substr(0, 3), "abc");
  EXPECT_EQ(seen.back().substr(seen.back().size() - 3), "def");
  // The second Arabic word stands left of the number, the first right of it.
  std::size_t second = seen.size(), number = seen.size(), first = seen.size();
  // Run texts are searched in reading order, not in the order seen. The second word is known by
  // its first letter; the first word needs two, because its opening letter also ends the second
  // word.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].find("\xD8\xB9") != std::string::npos) second = i;
    if (seen[i].find("42") != std::string::npos) number = i;
    if (seen[i].find("\xD9\x85\xD8\xB1") != std::string::npos) first = i;
  }
  // Seen from the left the line is "abc", second word, 42, first word, "def".
  EXPECT_LT(second, number);
  EXPECT_LT(number, first);
  // The number's digits keep their order.
  EXPECT_FALSE(line.runs[number].rightToLeft);
}

TEST_F(Shaping, LatinGreekAndCyrillicGiveTheSameGlyphsOnTheSimplePathAsThroughHarfBuzz) {
  // The same face serves both ways of shaping, so a difference in the results can only come from
  // the shaping itself.
  const FontFile face = fonts.resolve(platform::Font{});
  TextShaper shaper;
  for (const std::string text :
       {"Temperatura (\xC2\xB0"
        "C)",
        "1013.835", "fi fl AV To Wa", "-1000000.125",
        "\xCE\xB8\xCE\xB5\xCF\x81\xCE\xBC\xCE\xBF\xCE\xBA\xCF\x81\xCE\xB1\xCF\x83\xCE\xAF\xCE\xB1",
        "\xD1\x82\xD0\xB5\xD0\xBC\xD0\xBF \xE2\x80\x94 \xE2\x82\xAC 5 \xE2\x80\xB0"}) {
    SCOPED_TRACE(text);
    const ShapedText simple = shape(text);
    // The list holds one face and the function accepts any file, so there is no other face to fall
    // back on.
    const ShapedText shaped = shaper.shape(shownCodePoints(text), {face}, [](const FontFile&) { return true; });
    // A single run also means that the default face has all these characters, the euro and per
    // mille signs included. The counts are asserted before the indexing below.
    ASSERT_EQ(simple.runs.size(), 1u);
    ASSERT_EQ(shaped.runs.size(), 1u);
    ASSERT_EQ(simple.runs[0].glyphs.size(), shaped.runs[0].glyphs.size());
    for (std::size_t i = 0; i < simple.runs[0].glyphs.size(); ++i) {
      EXPECT_EQ(simple.runs[0].glyphs[i].index, shaped.runs[0].glyphs[i].index);
      // Positions and advances are compared exactly, so both paths have to scale and round the
      // same way, with kerning pairs such as "AV" included.
      EXPECT_EQ(simple.runs[0].glyphs[i].x, shaped.runs[0].glyphs[i].x);
      EXPECT_EQ(simple.runs[0].glyphs[i].cluster, shaped.runs[0].glyphs[i].cluster);
    }
    EXPECT_EQ(simple.runs[0].advance, shaped.runs[0].advance);
  }
}

TEST_F(Shaping, AFaceThatFailsToLoadIsPassedOverForTheNextAndWithoutAnyTheTextTakesNoRoom) {
  testing::TemporaryFolder folder;
  const auto garbage = folder.path() / "broken.ttf";
  std::ofstream(garbage) << "not a font at all";
  const auto truncated = folder.path() / "truncated.ttf";
  {
    const FontFile real = fonts.resolve(platform::Font{});
    std::ifstream in(real.path, std::ios::binary);
    // The first 4096 bytes of a real font: the file opens like a font, so looking at its beginning
    // alone is not enough to turn it down.
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(truncated, std::ios::binary) << head;
  }
  const FontFile good = fonts.resolve(platform::Font{});
  // Three kinds of failure stand before the usable face: contents that are no font, a font cut
  // short and a file that does not exist. Each has to be passed over to reach the fourth.
  const std::vector<FontFile> chain{{garbage.string(), 0, "Broken"},
                                    {truncated.string(), 0, "Cut"},
                                    {(folder.path() / "absent.ttf").string(), 0, "Absent"},
                                    good};
  // Tries a face by measuring one digit with it. Only a RuntimeError counts as unreadable; any
  // other exception leaves the shaper and fails the test.
  const auto readable = [&](const FontFile& file) {
    try {
      fonts.measure("1", file, 10);
      return true;
    } catch (const platform::RuntimeError&) {
      return false;
    }
  };
  TextShaper shaper;
  const ShapedText shaped = shaper.shape(U"12.5", chain, readable);
  ASSERT_EQ(shaped.runs.size(), 1u);
  EXPECT_EQ(shaped.runs[0].font, good);
  EXPECT_EQ(shaped.runs[0].glyphs.size(), 4u);

  // The same list without its last entry, so no face is left to use.
  const ShapedText none = shaper.shape(U"12.5", {chain[0], chain[1], chain[2]}, readable);
  // Runs may still be returned, but they must be empty; having no runs at all passes too.
  for (const ShapedRun& run : none.runs) EXPECT_TRUE(run.glyphs.empty());
  EXPECT_EQ(none.advance(10), 0);
}

TEST(ShapingCache, ASecondRunShapesEveryScriptWithoutFontconfigFreetypeOrHarfbuzz) {
  testing::TemporaryFolder cache;
  const auto file = cache.path() / "tessil" / "font-matches.json";
  const std::u32string text = shownCodePoints(
      "\xC3\x9Cn\xC3\xAF \xE6\xB8\xA9\xE5\xBA\xA6 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
      "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xF0\x9F\x98\x80");
  // Shapes the line and rasterizes its glyphs, so that each run below goes through matching,
  // shaping and glyph images alike.
  const auto draw = [&](ChartFonts& fonts) {
    std::vector<int64_t> seen;
    const ShapedText shaped = fonts.shape(text, platform::Font{});
    for (const PositionedGlyph& glyph : fonts.glyphs(shaped, 11)) {
      // The glyph's run number leads to the face it was shaped with, since an index means nothing
      // in another face.
      const GlyphImage& image = fonts.glyphImage(shaped.runs[glyph.run].font, 11, glyph.index);
      // Positions are kept as whole 64ths: 1.5 becomes 96.
      seen.insert(seen.end(), {glyph.index, std::lround(glyph.x * 64), image.width, image.rows});
    }
    return seen;
  };
  std::vector<int64_t> first, second;
  {
    ChartFonts fonts(file);
    first = draw(fonts);
    EXPECT_TRUE(fonts.resolver().askedFontconfig());
  }
  {
    ChartFonts fonts(file);
    second = draw(fonts);
    EXPECT_EQ(second, first);
    // The three flags are read before another text is shaped, since that request turns the last of
    // them on.
    EXPECT_FALSE(fonts.resolver().askedFontconfig());
    EXPECT_FALSE(fonts.usedFreetype());
    EXPECT_FALSE(fonts.shapedByHarfbuzz());
    // Another text is shaped anew.
    fonts.shape(shownCodePoints("\xE6\xB0\x94\xE5\x8E\x8B"), platform::Font{});
    EXPECT_TRUE(fonts.shapedByHarfbuzz());
  }
  // A damaged file of shaped lines is passed over: the line is shaped again, the same.
  const auto lines = cache.path() / "tessil" / "shaped-lines.json";
  ASSERT_TRUE(std::filesystem::exists(lines));
  // Cut off in the middle of the JSON. The font matches and glyph images stay intact, so only the
  // shaping has to be done again.
  std::ofstream(lines, std::ios::trunc) << "{\"version\": 1, \"lines\": [";
  {
    ChartFonts fonts(file);
    EXPECT_EQ(draw(fonts), first);
    EXPECT_TRUE(fonts.shapedByHarfbuzz());
  }
  // One more run shows that the damaged file was replaced by the run before it.
  ChartFonts fonts(file);
  EXPECT_EQ(draw(fonts), first);
  EXPECT_FALSE(fonts.shapedByHarfbuzz());
}

}  // namespace
}  // namespace tessil::host
