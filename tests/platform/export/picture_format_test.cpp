// The table of picture formats: finding a format by name and by extension, what each door
// offers, and the lists its messages give.
#include "platform/export/picture_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {
namespace {

TEST(PictureFormat, IsFoundByNameOrExtensionInAnyCaseAmongTheFormatsADoorOffers) {
  const struct {
    const char* path;
    std::optional<PictureFormat> snapshot, any;
  } cases[] = {
      {"out/control.png", PictureFormat::Png, PictureFormat::Png},
      {"CONTROL.Svg", PictureFormat::Svg, PictureFormat::Svg},
      {"a.b.pdf", PictureFormat::Pdf, PictureFormat::Pdf},
      // A BMP snapshot is not offered: -o and saveGraph write the plot surface's.
      {"control.bmp", std::nullopt, PictureFormat::Bmp},
      {"control.gif", std::nullopt, std::nullopt},
      {"control.pngx", std::nullopt, std::nullopt},
      {"control.", std::nullopt, std::nullopt},
      {"png", std::nullopt, std::nullopt},
      // The extension is the file's, not its folder's.
      {"out.png/control", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pictureFormatOfPath(c.path), c.snapshot);
    EXPECT_EQ(pictureFormatOfPath(c.path, PictureFormats::All), c.any);
  }
  EXPECT_EQ(pictureFormatNamed("PDF"), PictureFormat::Pdf);
  EXPECT_EQ(pictureFormatNamed("bmp"), std::nullopt);
  EXPECT_EQ(pictureFormatNamed("Bmp", PictureFormats::All), PictureFormat::Bmp);
  EXPECT_EQ(pictureFormatNamed("", PictureFormats::All), std::nullopt);
  // Each format of the table is found by its own name.
  for (const auto& entry : pictureFormats())
    EXPECT_EQ(pictureFormatNamed(entry.name, PictureFormats::All), entry.format) << entry.name;
}

TEST(PictureFormat, ListsTheFormatsAsMessagesSayThem) {
  EXPECT_EQ(pictureFormatList(PictureFormats::Snapshots, "", "or"), "png, svg or pdf");
  EXPECT_EQ(pictureFormatList(PictureFormats::Snapshots, ".", "or"), ".png, .svg or .pdf");
  EXPECT_EQ(pictureFormatList(PictureFormats::All, "", "and"), "png, svg, pdf and bmp");
}

TEST(PictureFormat, AFormatNoneHasIsError380NamingWhatWasAsked) {
  EXPECT_EQ(pictureFormatFor("x.gif", "SVG"), PictureFormat::Svg);
  EXPECT_EQ(pictureFormatFor("x.bmp", std::nullopt), PictureFormat::Bmp);
  const auto error = [](std::string_view path, std::optional<std::string_view> format) {
    try {
      pictureFormatFor(path, format);
    } catch (const platform::RuntimeError& e) {
      return std::to_string(e.number()) + " " + e.description();
    }
    return std::string("no error");
  };
  EXPECT_EQ(error("out/x.gif", std::nullopt),
            "380 cannot tell the format of 'out/x.gif': name a .png, .svg, .pdf or .bmp file, or give the format");
  EXPECT_EQ(error("x.png", "gif"), "380 'gif' is not a picture format: there are png, svg, pdf and bmp");
}

}  // namespace
}  // namespace tessil::host
