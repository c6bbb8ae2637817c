// saveGraph: the surface's persistent image as a bitmap file, read back independently.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  for (const auto& pixel : image->pixels) ASSERT_EQ(pixel, (platform::Rgb{255, 255, 255}));
  const auto bytes = readFileBytes(folder.file("graph.jpg"));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
}

TEST_F(SavedGraph, TheFileShowsWhatTheSurfaceHoldsPixelForPixel) {
  control.setGraphBackColor(0x00204080);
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
  control.setGraphBackColor(0x000000FF);
  control.saveGraph(pathOf("graph.bmp"));
  const auto image = readImageFile(folder.file("graph.bmp"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->at(10, 10), (platform::Rgb{255, 0, 0}));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"graph.bmp"});
}

TEST_F(SavedGraph, FailuresWriteNoFileAndLeaveAnExistingOneIntact) {
  std::filesystem::create_directory(folder.path() / "folder");
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"missing/graph.bmp", 76}, {"folder", 75}, {"", 52}};
  for (const auto& c : cases) {
    const std::u16string path = *c.name ? pathOf(c.name) : u"";
    EXPECT_EQ(errorOf([&] { control.saveGraph(path); }), c.error) << c.name;
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"folder"});
  EXPECT_EQ(errorOf([&] { control.saveGraph(u"/dev/full"); }), 61);
}

}  // namespace
}  // namespace tessil::control
