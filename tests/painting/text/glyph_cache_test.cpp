// The glyph cache: what FreeType answered, given back in later runs exactly, and only while
// it still holds.
#include "painting/text/chart_fonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

namespace fs = std::filesystem;

// Everything a picture asks of its fonts for some texts, as numbers: line height, extents
// at the size and at the smaller ones label fitting tries, glyphs and their images at the
// sizes of scales 1 to 4.
struct Answers {
  // Compared with no tolerance, so a cached number has to come back exactly as it was computed.
  std::vector<double> numbers;
  std::vector<uint8_t> coverage;
  // Left out of the comparison below, because a cached and an uncached run should agree in their
  // answers while differing here.
  bool usedFreetype = false;
  friend bool operator==(const Answers& a, const Answers& b) {
    return a.numbers == b.numbers && a.coverage == b.coverage;
  }
};

// Answers are appended in the order of the calls, so two results can be compared only when the
// same texts were given in the same order.
Answers ask(ChartFonts& fonts, const FontFile& file, const std::vector<std::string>& texts) {
  Answers answers;
  answers.numbers.push_back(fonts.lineHeight(file, 11));
  for (const std::string& text : texts) {
    for (const double size : {11.0, 9.3741, 7.25}) {
      const TextExtent extent = fonts.measure(text, file, size);
      answers.numbers.insert(answers.numbers.end(), {extent.inkLeft, extent.inkRight, extent.ascent, extent.descent});
    }
    for (const double size : {11.0, 22.0, 33.0, 44.0, 9.3741}) {
      for (const PlacedGlyph& glyph : fonts.glyphs(text, file, size)) {
        const GlyphImage& image = fonts.glyphImage(file, size, glyph.index);
        // The width and rows go in beside the pixels because the coverage is appended as one flat
        // row of bytes; without them, images of other shapes with the same bytes would compare
        // equal.
        answers.numbers.insert(
            answers.numbers.end(),
            {static_cast<double>(glyph.index), glyph.x, static_cast<double>(image.left), static_cast<double>(image.top),
             static_cast<double>(image.width), static_cast<double>(image.rows)});
        answers.coverage.insert(answers.coverage.end(), image.coverage.begin(), image.coverage.end());
      }
    }
  }
  // Read after all the requests above, so one glyph that needed FreeType is enough to set it.
  answers.usedFreetype = fonts.usedFreetype();
  return answers;
}

// Each helper call builds its own ChartFonts and destroys it on return, which stands for one run
// of the program. The tests look at the cache file between such calls, so the cache must be
// written by the time the object is destroyed.
class GlyphCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // A face file of the test's own, so its stamp can be changed.
    ChartFonts system(std::nullopt);
    fs::copy_file(system.resolve(platform::Font{}).path, face.path);
    // Weight 400 has to resolve to another file than the default Font does, or swapping the faces
    // later would change nothing. A failed assertion here keeps the test body from running.
    platform::Font regular;
    regular.weight = 400;
    otherFace = system.resolve(regular).path;
    ASSERT_NE(otherFace, system.resolve(platform::Font{}).path) << "a bold and a regular face are installed";
  }

  // What FreeType itself answers, with no cache.
  Answers uncached(const std::vector<std::string>& texts) {
    ChartFonts fonts(std::nullopt);
    return ask(fonts, face, texts);
  }
  // What a new run answers with the cache.
  Answers inNewRun(const std::vector<std::string>& texts) {
    // The path given is that of the font matches; the glyph cache is expected beside it, in the
    // same folder, as glyphs.bin.
    ChartFonts fonts(cache.path() / "tessil" / "font-matches.json");
    return ask(fonts, face, texts);
  }

  // Declared before the paths below, whose initializers use both folders. The local ChartFonts in
  // the helpers hides this folder of the same name.
  testing::TemporaryFolder fonts, cache;
  FontFile face{(fonts.path() / "face.ttf").string(), 0, "Face"};
  fs::path cacheFile = cache.path() / "tessil" / "glyphs.bin";
  std::string otherFace;
  const std::vector<std::string> labels{"-1026.375", "12.735",
                                        "T\xC3\xADtulo (\xC2\xB0"
                                        "C)"};
};

TEST_F(GlyphCache, ALaterRunAnswersWithoutFreetypeExactlyAsFreetypeDid) {
  const Answers expected = uncached(labels);
  const Answers first = inNewRun(labels);
  EXPECT_TRUE(first.usedFreetype);
  EXPECT_EQ(first, expected);
  ASSERT_TRUE(fs::exists(cacheFile));
  const Answers second = inNewRun(labels);
  EXPECT_FALSE(second.usedFreetype);
  EXPECT_EQ(second, expected);
}

TEST_F(GlyphCache, ATextWithNewGlyphsAsksFreetypeOnceAndExtendsTheCache) {
  inNewRun({"12.5"});
  EXPECT_FALSE(inNewRun({"12.5"}).usedFreetype);
  // The point and the 5 are known from the first run, while the minus, 3, 0, 7 and x are new, so
  // FreeType is needed again.
  const Answers extended = inNewRun({"12.5", "-30.75x"});
  EXPECT_TRUE(extended.usedFreetype);
  EXPECT_EQ(extended, uncached({"12.5", "-30.75x"}));
  // Texts in the other order, and then fewer of them, are still answered from the cache: it
  // depends on the glyphs asked for, not on the list of texts.
  EXPECT_FALSE(inNewRun({"-30.75x", "12.5"}).usedFreetype);
  EXPECT_FALSE(inNewRun({"12.5"}).usedFreetype);
}

TEST_F(GlyphCache, AFaceFileChangedInAnyWayIsAskedAgain) {
  const Answers original = uncached(labels);
  // The changes add up: the third one acts on the face that the second put in place. It alters
  // neither the contents nor the write time, so a stamp made of size and write time alone would
  // miss it.
  const std::vector<std::function<void()>> changes{
      [&] { fs::last_write_time(face.path, fs::last_write_time(face.path) + std::chrono::seconds(1)); },
      [&] {
        // Removed first because copy_file without options fails when the target exists.
        fs::remove(face.path);
        fs::copy_file(otherFace, face.path);
      },
      [&] { fs::permissions(face.path, fs::perms::owner_exec, fs::perm_options::add); }};
  for (const auto& change : changes) {
    // Fills the cache for the file as it stands, so that the change alone can be the reason for
    // asking again.
    inNewRun(labels);
    change();
    const Answers after = inNewRun(labels);
    EXPECT_TRUE(after.usedFreetype);
    EXPECT_EQ(after, uncached(labels));
    EXPECT_FALSE(inNewRun(labels).usedFreetype);
  }
  // The face now in the file answers otherwise than the one the cache held first.
  EXPECT_NE(uncached(labels), original);
}

TEST_F(GlyphCache, ADamagedCacheIsPassedOverAndWrittenAgain) {
  const Answers expected = uncached(labels);
  inNewRun(labels);
  std::string kept;
  {
    std::ifstream in(cacheFile, std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(kept.size(), 100u);
  std::string flipped = kept;
  // Turns one bit two thirds of the way in, at index 200 of 300 bytes for example. The length and
  // the opening bytes stay as they were, so only a check over the contents can notice it.
  flipped[flipped.size() * 2 / 3] ^= 0x10;
  for (const std::string& damaged : {kept.substr(0, kept.size() / 2), kept.substr(0, 10), flipped, std::string(),
                                     std::string("not a cache at all")}) {
    std::ofstream(cacheFile, std::ios::binary | std::ios::trunc) << damaged;
    const Answers answered = inNewRun(labels);
    EXPECT_TRUE(answered.usedFreetype);
    EXPECT_EQ(answered, expected);
    // A third run without FreeType shows that the run before it replaced the damaged file instead
    // of only ignoring it.
    EXPECT_FALSE(inNewRun(labels).usedFreetype);
  }
}

TEST_F(GlyphCache, TheCacheFileStaysSmallAndKeepsWhatTheLastRunAsked) {
  {
    // Digits at sixty large sizes: megabytes of glyph images.
    ChartFonts fonts(cache.path() / "tessil" / "font-matches.json");
    // Sizes 60 to 119 with ten digits each ask for 600 images, far more than the limit checked
    // below.
    for (double size = 60; size < 120; size += 1)
      for (const PlacedGlyph& glyph : fonts.glyphs("0123456789", face, size)) fonts.glyphImage(face, size, glyph.index);
  }
  ASSERT_TRUE(fs::exists(cacheFile));
  // 256 shifted left by ten is 262144 bytes.
  EXPECT_LE(fs::file_size(cacheFile), 256u << 10);
  const Answers expected = uncached(labels);
  EXPECT_EQ(inNewRun(labels), expected);
  // The labels were asked for after the file had been filled with large digits, so keeping them
  // means that the latest requests take precedence when room is short.
  const Answers kept = inNewRun(labels);
  EXPECT_FALSE(kept.usedFreetype);
  EXPECT_EQ(kept, expected);
}

TEST_F(GlyphCache, ACacheThatCannotBeWrittenIsPassedOver) {
  // A plain file with the folder's name keeps the folder from being created, so nothing can be
  // stored and the second run has to ask FreeType again.
  std::ofstream(cache.path() / "tessil") << "a file where the folder would be";
  const Answers first = inNewRun(labels);
  EXPECT_EQ(first, uncached(labels));
  EXPECT_TRUE(inNewRun(labels).usedFreetype);
}

}  // namespace
}  // namespace tessil::host
