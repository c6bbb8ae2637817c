// The plot surface as saveGraph writes it, read back with the independent decoder.
#include "tests/support/saved_picture.h"

#include "platform/runtime/utf16.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {

std::optional<DecodedImage> savedPicture(control::Curvetta& control) {
  const TemporaryFolder folder;
  const auto path = folder.file("graph.bmp");
  control.saveGraph(platform::fromUtf8(path));
  // The result is decoded into memory before `folder` is destroyed and takes the file with it.
  return readImageFile(path);
}

::testing::AssertionResult showsOnlyRow(const DecodedImage& image, int row, platform::Rgb line,
                                        platform::Rgb background) {
  // Without this check a row outside the image would match no y, and an image of plain background
  // would pass.
  if (row < 0 || row >= image.height) return ::testing::AssertionFailure() << "row " << row << " is outside the image";
  constexpr int kNamedAtMost = 5;
  int wrong = 0;
  auto failure = ::testing::AssertionFailure();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == (y == row ? line : background)) continue;
      // Counting goes on after the naming stops: with 8 wrong pixels the message names five and
      // ends with "8 pixels differ in all".
      if (++wrong <= kNamedAtMost) failure << "pixel " << x << ", " << y << " differs; ";
    }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return failure << wrong << " pixels differ in all";
}

}  // namespace tessil::testing
