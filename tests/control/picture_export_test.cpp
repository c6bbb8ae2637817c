// saveGraph: the surface's persistent image as a bitmap file, read back independently.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/recordsets/memory_recordset.h"

#include "tests/control/control_fixture.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::control {
namespace {

using testing::readFileBytes;
using testing::readImageFile;
using testing::TemporaryFolder;

class SavedGraph : public ShownControl {
 protected:
  // Widens the path one char at a time, which is right for ASCII only; a file name given here must
  // keep to that.
  std::u16string pathOf(const std::string& name) const {
    const auto path = folder.file(name);
    return std::u16string(path.begin(), path.end());
  }
  TemporaryFolder folder;
};

TEST_F(SavedGraph, BeforeAnyDrawingTheFileHoldsTheBackgroundAtTheSurfacesSize) {
  const auto result = control.saveGraph(pathOf("graph.jpg"));
  EXPECT_TRUE(result.isEmpty());
  const auto image = readImageFile(folder.file("graph.jpg"));
  ASSERT_TRUE(image);  // a bitmap, whatever the extension says
  EXPECT_EQ(image->width, 368);
  EXPECT_EQ(image->height, 220);
  // White is the background before any colour is set. The ASSERT stops at the first wrong pixel;
  // an EXPECT could report up to 368 * 220 = 80960 of them.
  for (const auto& pixel : image->pixels) ASSERT_EQ(pixel, (platform::Rgb{255, 255, 255}));
  const auto bytes = readFileBytes(folder.file("graph.jpg"));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
}

TEST_F(SavedGraph, TheFileShowsWhatTheSurfaceHoldsPixelForPixel) {
  // Colours hold blue in the high byte and red in the low one, so 0x00204080 is read back as red
  // 0x80, green 0x40 and blue 0x20.
  control.setGraphBackColor(0x00204080);
  // The surface is measured in twips, 15 to a pixel: y = 45 is row 3, and x = 15 * 367 is the last
  // of the 368 columns.
  const auto& surface = control.grafico();
  // The persistent image is only drawn through the surface; here a line across row 3.
  const_cast<platform::PictureBox&>(surface).line(0, 45, 15 * 367, 45);
  control.saveGraph(pathOf("graph.bmp"));
  const auto image = readImageFile(folder.file("graph.bmp"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->at(0, 0), (platform::Rgb{0x80, 0x40, 0x20}));
  EXPECT_EQ(image->at(0, 3), (platform::Rgb{0, 0, 0}));
  EXPECT_EQ(image->at(367, 3), (platform::Rgb{0, 0, 0}));
  EXPECT_EQ(image->at(200, 219), (platform::Rgb{0x80, 0x40, 0x20}));
}

TEST_F(SavedGraph, SavingTwiceLeavesTheSecondPicture) {
  control.saveGraph(pathOf("graph.bmp"));
  // Red, since the low byte is the red one. The second file must differ from the first for the
  // check to mean anything.
  control.setGraphBackColor(0x000000FF);
  control.saveGraph(pathOf("graph.bmp"));
  const auto image = readImageFile(folder.file("graph.bmp"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->at(10, 10), (platform::Rgb{255, 0, 0}));
  // The folder holds the one file and nothing else, so a save that goes through a temporary file
  // must not leave it behind.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"graph.bmp"});
}

TEST_F(SavedGraph, FailuresWriteNoFileAndLeaveAnExistingOneIntact) {
  // A directory stands where one case wants to write its file.
  std::filesystem::create_directory(folder.path() / "folder");
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"missing/graph.bmp", 76}, {"folder", 75}, {"", 52}};
  for (const auto& c : cases) {
    // The empty name has to stay empty; through pathOf it would become a path inside the folder
    // and test something else.
    const std::u16string path = *c.name ? pathOf(c.name) : u"";
    EXPECT_EQ(errorOf([&] { control.saveGraph(path); }), c.error) << c.name;
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"folder"});
  // On Linux this device opens normally and then fails each write as if the disk were full, so the
  // error arises while writing and not on opening.
  EXPECT_EQ(errorOf([&] { control.saveGraph(u"/dev/full"); }), 61);
}

// FNV-1a over a file's bytes: pins the exact bytes a save writes.
uint64_t fingerprint(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 14695981039346656037ull;
  // The product is meant to wrap: unsigned arithmetic drops what exceeds 64 bits. The XOR comes
  // before the multiplication; the other order is a different hash and would match none of the
  // expected values.
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

// The files of the three drawing members stay what they have always been, byte for byte,
// whatever else the surface keeps beside its image or however the control is painted.
TEST_F(SavedGraph, EachDrawingMemberSavesTheSameBytesAsEver) {
  // Row 1 holds x from 0.5 to 100 and row 2 holds y, with both dimensions counted from 1. The
  // formulas are fixed, because any change to the data changes the expected fingerprints.
  const auto table = [] {
    auto points = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{1, 2}, {1, 200}});
    for (int32_t i = 1; i <= 200; ++i) {
      points->at({1, i}) = i * 0.5;
      points->at({2, i}) = 40 + 30 * std::sin(i * 0.1) + (i % 7);
    }
    return points;
  }();
  const auto coefficients = [] {
    // The polynomial 1 - 2x + 0.5x², as a two-dimensional array of three rows and one column;
    // drawPolynomial fails on a one-dimensional array.
    auto coef = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{1, 3}, {1, 1}});
    coef->at({1, 1}) = 1, coef->at({2, 1}) = -2, coef->at({3, 1}) = 0.5;
    return coef;
  }();
  std::vector<platform::MemoryRecordset::Row> rows;
  for (int32_t i = 0; i < 50; ++i)
    rows.push_back({platform::Variant::real(i * 1000.0), platform::Variant::real(std::cos(i * 0.3) * 10)});
  const auto records = std::make_shared<platform::MemoryRecordset>(2, std::move(rows));

  // The cases share one control and run in this order. The last one changes the colours and the
  // size for good, so a case added after it would be drawn with those and not with the defaults.
  struct Case {
    const char* name;
    std::function<void()> draw;
    uint64_t expected;
  } cases[] = {
      {"drawLinear", [&] { control.drawLinear(*table, 1); }, 6816959041463237736u},
      {"drawPolynomial", [&] { control.drawPolynomial(*coefficients, -1, 5, 0.05, 2); }, 5777163834937343790u},
      {"drawFromRecordset", [&] { control.drawFromRecordset(records, 1); }, 7335883196096470468u},
      {"resized and coloured",
       [&] {
         control.setGraphBackColor(0x00203040);
         control.setGraphForeColor(0x0000FF00);
         control.resize(5000, 3000);
         control.drawLinear(*table, 1);
       },
       12062901894899523499u},
  };
  for (const auto& c : cases) {
    c.draw();
    // Each save replaces the previous file, so the bytes read next belong to the case just drawn.
    control.saveGraph(pathOf("graph.bmp"));
    EXPECT_EQ(fingerprint(readFileBytes(folder.file("graph.bmp"))), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tessil::control
