// The whole control painted: size, places, the frame's border, clipping, colours and fonts.
#include "host/painting/control_painter.h"

#include <gtest/gtest.h>

#include "host/painting/element_places.h"
#include "tests/control/control_fixture.h"
#include "tests/support/surface_drawing.h"

namespace tessil::host {
namespace {

using platform::Bitmap;
using platform::Rgb;

// Paints a whole control into a bitmap and checks the pixels against the rectangles that
// placeElements gives for the same control. The usual path is to change a property, paint, and
// then search one element's rectangle or compare two paints. The helpers reduce pixels to bounding
// boxes, so the checks speak of extents and not of exact glyph shapes. Ink is measured against
// kFace, which holds only while the control keeps its default face colour.
constexpr Rgb kFace{0xD4, 0xD0, 0xC8};

// The pixels in which two paints of the same size differ, as a bounding box.
PixelRect differences(const Bitmap& a, const Bitmap& b) {
  // The box starts inside out, so the first differing pixel sets all four sides. Differences at
  // (3, 5) and (7, 6) give left 3, top 5, right 7, bottom 6 and so {3, 5, 5, 2}. b is read at a's
  // coordinates and must be at least as large.
  int32_t left = a.width(), top = a.height(), right = -1, bottom = -1;
  for (int32_t y = 0; y < a.height(); ++y)
    for (int32_t x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // right is still -1 when nothing differed; the sum below would then give a negative width.
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The rows and columns of `rect` holding a pixel other than `background`.
PixelRect ink(const Bitmap& image, const PixelRect& rect, Rgb background) {
  // The result is in the image's coordinates, not relative to rect, so it can be compared with an
  // element's place directly. Pixels are read without clipping, so rect must lie within the image.
  int32_t left = rect.right(), top = rect.bottom(), right = -1, bottom = -1;
  for (int32_t y = rect.top; y < rect.bottom(); ++y)
    for (int32_t x = rect.left; x < rect.right(); ++x)
      if (image.pixel(x, y) != background) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The test is a plain function pointer, so only lambdas without captures can be passed. An empty
// rect gives false.
bool hasPixel(const Bitmap& image, const PixelRect& rect, bool (*test)(Rgb)) {
  for (int32_t y = rect.top; y < rect.bottom(); ++y)
    for (int32_t x = rect.left; x < rect.right(); ++x)
      if (test(image.pixel(x, y))) return true;
  return false;
}

class ControlPainting : public control::ShownControl {
 protected:
  ControlPainter painter;
};

TEST_F(ControlPainting, DesignSizeIs433By314Pixels) {
  const Bitmap image = painter.paint(control);
  EXPECT_EQ(image.width(), 433);
  EXPECT_EQ(image.height(), 314);
  EXPECT_EQ(placeElements(control).control, (PixelRect{0, 0, 433, 314}));
}

TEST_F(ControlPainting, PlotSurfaceImageLiesAtItsPlacePixelForPixel) {
  control.setGraphBackColor(0xCCFFFF);
  // Control colours hold red in the lowest byte and blue in the highest: 0x0000FF is the pure red
  // looked for at the end.
  testing::drawPolyline(control, testing::zigzag(control, 9), 0x0000FF);
  const Bitmap image = painter.paint(control);
  const PixelRect place = placeElements(control).grafico;
  const Bitmap& surface = control.grafico().image();
  // The loop below walks the surface's size through the painted image, so unequal sizes have to
  // stop the test first.
  ASSERT_EQ(place.width, surface.width());
  ASSERT_EQ(place.height, surface.height());
  // The first layout at the design size puts the surface at (609.75, 834) twips in the frame at (0, 0).
  EXPECT_EQ(place.left, 41);
  // At 15 twips to the pixel, 609.75 is 40.65 and 834 is 55.6, which round to 41 and 56.
  EXPECT_EQ(place.top, 56);
  int32_t mismatches = 0;
  for (int32_t y = 0; y < surface.height(); ++y)
    for (int32_t x = 0; x < surface.width(); ++x) mismatches += image.pixel(place.left + x, place.top + y) != surface.pixel(x, y);
  EXPECT_EQ(mismatches, 0);
  // Two blank areas would match as well, so this makes sure that the polyline is really in the
  // picture.
  EXPECT_TRUE(hasPixel(image, place, [](Rgb c) { return c == Rgb{0xFF, 0, 0}; }));
}

TEST_F(ControlPainting, FrameShowsAnEtchedBorderBelowItsEmptyCaptionLine) {
  const Bitmap image = painter.paint(control);
  const Rgb shadow{0x80, 0x80, 0x80}, highlight{0xFF, 0xFF, 0xFF};
  const int32_t middle = image.height() / 2, centre = image.width() / 2;
  // On all four sides the etched edge is a shadow line with a highlight line right of it or below
  // it. At the right and bottom the highlight is therefore the outermost line.
  EXPECT_EQ(image.pixel(0, middle), shadow);
  EXPECT_EQ(image.pixel(1, middle), highlight);
  EXPECT_EQ(image.pixel(2, middle), kFace);
  EXPECT_EQ(image.pixel(image.width() - 2, middle), shadow);
  EXPECT_EQ(image.pixel(image.width() - 1, middle), highlight);
  EXPECT_EQ(image.pixel(centre, image.height() - 2), shadow);
  EXPECT_EQ(image.pixel(centre, image.height() - 1), highlight);
  // The top edge runs through the middle of a line of the frame's font, not along the frame's top.
  EXPECT_EQ(image.pixel(centre, 0), kFace);
  // Only the first 20 rows are searched, from the top down. Without a shadow pixel there topEdge
  // stays -1, which fails the comparison with half the line height.
  int32_t topEdge = -1;
  for (int32_t y = 0; y < 20 && topEdge < 0; ++y)
    if (image.pixel(centre, y) == shadow) topEdge = y;
  EXPECT_EQ(topEdge, painter.text().lineHeight(control.cuadroGrafico().font()) / 2);
  EXPECT_EQ(image.pixel(centre, topEdge + 1), highlight);
}

TEST_F(ControlPainting, LabelTextIsCentredAndClippedToItsRectangle) {
  control.setTitle(u"");
  // The paint without a title is the baseline: what differs from it later is the title's own ink.
  const Bitmap empty = painter.paint(control);
  // Underscores join into one bar, so the ink shows exactly where the clipping cuts it.
  control.setTitle(u"Far_too_long_" + std::u16string(100, u'_'));
  const Bitmap full = painter.paint(control);
  const PixelRect title = placeElements(control).titulo;
  const PixelRect changed = differences(empty, full);
  ASSERT_FALSE(changed.empty());
  // The intersection equals the changed box exactly when that box lies wholly within the label.
  EXPECT_EQ(changed.intersection(title), changed) << "text drawn outside its label";
  // Centred and too wide: it runs off both sides of the label.
  EXPECT_EQ(changed.left, title.left);
  EXPECT_EQ(changed.right(), title.right());

  control.setTitle(u"Mid");
  const PixelRect mid = ink(painter.paint(control), title, kFace);
  ASSERT_FALSE(mid.empty());
  // Compares the free space left and right of the ink. Margins of 40 and 39 pass; the tolerance
  // covers an odd remainder and the blank edges of the glyphs.
  EXPECT_LE(std::abs((mid.left - title.left) - (title.right() - mid.right())), 2);
  EXPECT_LE(mid.top - title.top, 4) << "a label's text starts at its top";
}

TEST_F(ControlPainting, TextColoursFollowTheirProperties) {
  control.setXAxeColor(0x0000FF);
  control.setTitleForecolor(0xFF0000);
  const Bitmap image = painter.paint(control);
  const auto places = placeElements(control);
  // Any mix of pure red with the face keeps red at 212 or more, and any mix of pure blue keeps
  // blue at 200 or more. Softened glyph edges therefore cannot pass for dark.
  const auto reddish = [](Rgb c) { return c.red >= 200 && c.green <= 80 && c.blue <= 80; };
  const auto bluish = [](Rgb c) { return c.blue >= 200 && c.red <= 80 && c.green <= 80; };
  const auto dark = [](Rgb c) { return c.red <= 80 && c.green <= 80 && c.blue <= 80; };
  for (const auto& label : places.ejex) {
    EXPECT_TRUE(hasPixel(image, label, reddish));
    EXPECT_FALSE(hasPixel(image, label, dark));
  }
  for (const auto& label : places.ejey) {
    EXPECT_TRUE(hasPixel(image, label, dark));
    EXPECT_FALSE(hasPixel(image, label, reddish));
  }
  EXPECT_TRUE(hasPixel(image, places.titulo, bluish));
  EXPECT_FALSE(hasPixel(image, places.titulo, dark));
}

TEST_F(ControlPainting, AccentedTitleShowsItsAccent) {
  const PixelRect title = placeElements(control).titulo;
  const Bitmap accented = painter.paint(control);  // the design title, "Título"
  control.setTitle(u"Titulo");
  const Bitmap plain = painter.paint(control);
  // This relies on í and i being equally wide. Otherwise the centred letters would shift and the
  // box would span much of the title.
  const PixelRect accent = differences(accented, plain);
  ASSERT_FALSE(accent.empty());
  EXPECT_EQ(accent.intersection(title), accent);
  // The accent sits above the letters, over the i alone.
  EXPECT_LE(accent.width, 6);
  EXPECT_EQ(accent.top, ink(accented, title, kFace).top);
}

TEST_F(ControlPainting, FontSizeSetsTheHeightOfTheText) {
  // A capital and a descender together make the ink cover nearly the whole height of the font.
  control.setTitle(u"Hy");
  control.setTitleFontSize(8);
  const PixelRect small = ink(painter.paint(control), placeElements(control).titulo, kFace);
  control.setTitleFontSize(16);
  const PixelRect large = ink(painter.paint(control), placeElements(control).titulo, kFace);
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(large.empty());
  // Twice the size should give about twice the height, here from 1.7 up to 2.3 times, kept in
  // whole numbers. Small ink of 12 pixels allows 21 to 27 for the large.
  EXPECT_GE(large.height * 10, small.height * 17);
  EXPECT_LT(large.height * 10, small.height * 23);
}

TEST_F(ControlPainting, LargestFontSizesStayInsideTheirLabels) {
  control.setTitle(u"");
  // Both sizes are set before the first paint, so the two pictures differ by the title's text
  // alone.
  control.setAxesFontSize(2160);
  control.setTitleFontSize(2160);
  const Bitmap empty = painter.paint(control);
  control.setTitle(u"W\u00EDde");
  const Bitmap full = painter.paint(control);
  // Glyphs thousands of pixels tall fall mostly below the 25-pixel title: whatever of them
  // shows, nothing outside the label changes.
  const PixelRect title = placeElements(control).titulo;
  int32_t outside = 0;
  for (int32_t y = 0; y < full.height(); ++y)
    for (int32_t x = 0; x < full.width(); ++x) outside += !title.contains(x, y) && full.pixel(x, y) != empty.pixel(x, y);
  EXPECT_EQ(outside, 0);
}

TEST_F(ControlPainting, PaintIntoASmallerImageGivesTheTopLeftPart) {
  testing::drawPolyline(control, testing::zigzag(control, 5));
  const Bitmap whole = painter.paint(control);
  // The odd fill colour shows up as a mismatch wherever paintInto leaves a pixel untouched.
  Bitmap part(120, 70, {1, 2, 3});
  painter.paintInto(part, control);
  int32_t mismatches = 0;
  for (int32_t y = 0; y < part.height(); ++y)
    for (int32_t x = 0; x < part.width(); ++x) mismatches += part.pixel(x, y) != whole.pixel(x, y);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(ControlPainting, EmptyControlPaintsAnEmptyImage) {
  // With no pixels to compare, the point is that painting returns normally with both sizes at
  // zero.
  control.resize(0, 0);
  const Bitmap image = painter.paint(control);
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.height(), 0);
}

}  // namespace
}  // namespace tessil::host
