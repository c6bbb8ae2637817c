// The whole control painted: size, places, the frame's border, clipping, colours and fonts.
#include "painting/control_painter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/hosting/picture_elements.h"
#include "painting/element_places.h"
#include "tests/control/control_fixture.h"
#include "tests/support/surface_drawing.h"

namespace tessil::host {
namespace {

using platform::Bitmap;
using platform::Rgb;

constexpr Rgb kFace{0xD4, 0xD0, 0xC8};

// The pixels in which two paints of the same size differ, as a bounding box.
PixelRect differences(const Bitmap& a, const Bitmap& b) {
  int32_t left = a.width(), top = a.height(), right = -1, bottom = -1;
  for (int32_t y = 0; y < a.height(); ++y)
    for (int32_t x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The rows and columns of `rect` holding a pixel other than `background`.
PixelRect ink(const Bitmap& image, const PixelRect& rect, Rgb background) {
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
  const Bitmap image = painter.paint(host::elementsOf(control));
  EXPECT_EQ(image.width(), 433);
  EXPECT_EQ(image.height(), 314);
  EXPECT_EQ(placeElements(host::elementsOf(control)).control, (PixelRect{0, 0, 433, 314}));
}

TEST_F(ControlPainting, PlotSurfaceShowsItsBackgroundAndTheCurveAntiAliasedAtItsPlace) {
  control.setGraphBackColor(0xCCFFFF);
  testing::drawPolyline(control, testing::zigzag(control, 9), 0x0000FF);
  const Bitmap image = painter.paint(host::elementsOf(control));
  const PixelRect place = placeElements(host::elementsOf(control)).grafico;
  // The first layout at the design size puts the surface at (609.75, 834) twips in the frame at (0, 0).
  EXPECT_EQ(place, (PixelRect{41, 56, 368, 220}));
  const Rgb background{0xFF, 0xFF, 0xCC};
  int32_t curve = 0, between = 0, other = 0;
  for (int32_t y = place.top; y < place.bottom(); ++y)
    for (int32_t x = place.left; x < place.right(); ++x) {
      const Rgb c = image.pixel(x, y);
      // Anti-aliasing blends the curve's colour into the background, along the line between them.
      const bool blended = c.red == 0xFF && c.green < 0xFF && std::abs(c.green * 0xCC / 0xFF - c.blue) <= 2;
      if (blended && c.green < 0x60)
        ++curve;
      else if (blended)
        ++between;
      else if (!(c == background))
        ++other;
    }
  EXPECT_GT(curve, 300);
  EXPECT_GT(between, 300);
  EXPECT_EQ(other, 0);
  // The surface's image holds the same curve aliased: the two agree on where it runs.
  const Bitmap& surface = control.grafico().image();
  int32_t far = 0;
  for (int32_t y = 0; y < surface.height(); ++y)
    for (int32_t x = 0; x < surface.width(); ++x)
      if (surface.pixel(x, y) == Rgb{0xFF, 0, 0}) {
        bool near = false;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t px = place.left + x + dx, py = place.top + y + dy;
            near = near || (place.contains(px, py) && !(image.pixel(px, py) == background));
          }
        far += !near;
      }
  EXPECT_EQ(far, 0);
}

TEST_F(ControlPainting, FrameShowsAnEtchedBorderBelowItsEmptyCaptionLine) {
  const Bitmap image = painter.paint(host::elementsOf(control));
  const Rgb shadow{0x80, 0x80, 0x80}, highlight{0xFF, 0xFF, 0xFF};
  const int32_t middle = image.height() / 2, centre = image.width() / 2;
  EXPECT_EQ(image.pixel(0, middle), shadow);
  EXPECT_EQ(image.pixel(1, middle), highlight);
  EXPECT_EQ(image.pixel(2, middle), kFace);
  EXPECT_EQ(image.pixel(image.width() - 2, middle), shadow);
  EXPECT_EQ(image.pixel(image.width() - 1, middle), highlight);
  EXPECT_EQ(image.pixel(centre, image.height() - 2), shadow);
  EXPECT_EQ(image.pixel(centre, image.height() - 1), highlight);
  // The top edge runs through the middle of a line of the frame's font, not along the frame's top.
  EXPECT_EQ(image.pixel(centre, 0), kFace);
  int32_t topEdge = -1;
  for (int32_t y = 0; y < 20 && topEdge < 0; ++y)
    if (image.pixel(centre, y) == shadow) topEdge = y;
  const auto& font = control.cuadroGrafico().font();
  EXPECT_EQ(topEdge, std::lround(painter.fonts().lineHeight(painter.fonts().resolve(font), pixelSize(font))) / 2);
  EXPECT_EQ(image.pixel(centre, topEdge + 1), highlight);
}

platform::Label& labelOf(control::Curvetta& control, char axis, int16_t index) {
  const platform::Label& label = axis == 'x'   ? control.ejex().item(index)
                                 : axis == 'y' ? control.ejey().item(index)
                                               : control.titulo();
  return const_cast<platform::Label&>(label);
}

// The ink one caption paints alone on its axis: the difference between the control with it
// and without it (an axis's labels share one size, so the others are left empty).
PixelRect captionInk(ControlPainter& painter, control::Curvetta& control, char axis, int16_t index,
                     const std::u16string& caption) {
  if (axis != 't')
    for (int16_t i = 0; i < 5; ++i) labelOf(control, axis, i).setCaption(u"");
  const Bitmap without = painter.paint(host::elementsOf(control));
  labelOf(control, axis, index).setCaption(caption);
  return differences(without, painter.paint(host::elementsOf(control)));
}

TEST_F(ControlPainting, EveryCaptionShowsWholeInsideTheControlAndOffThePlotSurface) {
  struct Case {
    char axis;  // x, y or t for the title
    int16_t index;
    std::u16string caption;
    bool shrinks;  // too wide for the room its label has, even moved
  } cases[] = {
      {'x', 2, u"5.", false},
      {'x', 0, u"-1000000.125", false},
      {'x', 4, u"1026.3125", false},
      {'y', 0, u"25.285", false},
      {'y', 4, u"12.735", false},
      {'y', 2, u"-1000.125", true},
      {'x', 2, u"-123456789012.125", true},
      {'t', 0,
       u"Temperatura media del aire en la estaci\u00F3n meteorol\u00F3gica del puerto (\u00B0C), de enero a diciembre",
       true},
  };
  // The same captions in a control large enough for each: their own rendered width.
  control::Curvetta large;
  large.resize(40000, 12000);
  large.show();
  const ElementPlaces places = placeElements(host::elementsOf(control));
  const PixelRect inside{2, 2, places.control.width - 4, places.control.height - 4};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.axis) + std::to_string(c.index));
    const PixelRect shown = captionInk(painter, control, c.axis, c.index, c.caption);
    const PixelRect own = captionInk(painter, large, c.axis, c.index, c.caption);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.intersection(inside), shown) << "outside the control";
    EXPECT_TRUE(shown.intersection(places.grafico).empty()) << "under the plot surface";
    if (c.shrinks) {
      EXPECT_LT(shown.width, own.width);
      EXPECT_LT(shown.height, own.height + 1);
    } else {
      // Never cut: all of the caption's ink shows, in its own size.
      EXPECT_GE(shown.width, own.width - 1);
      EXPECT_LE(shown.width, own.width + 1);
      EXPECT_EQ(shown.height, own.height);
    }
    // A y label's text ends where the plot surface begins, at most.
    if (c.axis == 'y') {
      EXPECT_LE(shown.right(), places.grafico.left);
    }
  }
  // A caption that fits keeps its place: centred on its label.
  const PixelRect fits = captionInk(painter, control, 'x', 2, u"5.");
  const PixelRect label = places.ejex[2];
  EXPECT_LE(std::abs((fits.left - label.left) - (label.right() - fits.right())), 2);
}

TEST_F(ControlPainting, NeighbouringCaptionsNeverTouch) {
  // Wide numbers at every x label of a small control: their ink keeps apart, in as many runs
  // of columns as labels show.
  control.resize(4000, 3000);
  for (int16_t i = 0; i < 5; ++i) labelOf(control, 'x', i).setCaption(u"-12345.678");
  const Bitmap image = painter.paint(host::elementsOf(control));
  const ElementPlaces places = placeElements(host::elementsOf(control));
  const PixelRect band{2, places.grafico.bottom(), image.width() - 4, image.height() - 2 - places.grafico.bottom()};
  std::vector<bool> inked(static_cast<std::size_t>(image.width()), false);
  for (int32_t y = band.top; y < band.bottom(); ++y)
    for (int32_t x = band.left; x < band.right(); ++x)
      if (image.pixel(x, y) != kFace) inked[static_cast<std::size_t>(x)] = true;
  int runs = 0;
  for (std::size_t x = 0; x < inked.size(); ++x)
    if (inked[x] && (x == 0 || !inked[x - 1])) ++runs;
  // Every label, or every other one where even the floor size cannot keep them apart.
  EXPECT_TRUE(runs == 5 || runs == 3) << runs;
}

TEST_F(ControlPainting, TextColoursFollowTheirProperties) {
  control.setXAxeColor(0x0000FF);
  control.setTitleForecolor(0xFF0000);
  const Bitmap image = painter.paint(host::elementsOf(control));
  const auto places = placeElements(host::elementsOf(control));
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
  const PixelRect title = placeElements(host::elementsOf(control)).titulo;
  const Bitmap accented = painter.paint(host::elementsOf(control));  // the design title, "Título"
  control.setTitle(u"Titulo");
  const Bitmap plain = painter.paint(host::elementsOf(control));
  const PixelRect accent = differences(accented, plain);
  ASSERT_FALSE(accent.empty());
  EXPECT_EQ(accent.intersection(title), accent);
  // The accent sits above the letters, over the i alone.
  EXPECT_LE(accent.width, 8);
  EXPECT_EQ(accent.top, ink(accented, title, kFace).top);
}

TEST_F(ControlPainting, FontSizeSetsTheHeightOfTheText) {
  control.setTitle(u"Hy");
  control.setTitleFontSize(8);
  const PixelRect small =
      ink(painter.paint(host::elementsOf(control)), placeElements(host::elementsOf(control)).titulo, kFace);
  control.setTitleFontSize(16);
  const PixelRect large =
      ink(painter.paint(host::elementsOf(control)), placeElements(host::elementsOf(control)).titulo, kFace);
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(large.empty());
  EXPECT_GE(large.height * 10, small.height * 17);
  EXPECT_LT(large.height * 10, small.height * 23);
}

TEST_F(ControlPainting, LargestFontSizesShrinkIntoTheRoomOfTheirLabels) {
  control.setTitle(u"");
  control.setAxesFontSize(2160);
  control.setTitleFontSize(2160);
  const Bitmap empty = painter.paint(host::elementsOf(control));
  control.setTitle(u"W\u00EDde");
  const Bitmap full = painter.paint(host::elementsOf(control));
  const PixelRect shown = differences(empty, full);
  const ElementPlaces places = placeElements(host::elementsOf(control));
  ASSERT_FALSE(shown.empty());
  // Glyphs thousands of pixels tall are drawn in the largest size that fits above the
  // surface, inside the control: whole, never cut.
  EXPECT_LE(shown.bottom(), places.grafico.top);
  EXPECT_GE(shown.top, 2);
  EXPECT_GE(shown.left, 2);
  EXPECT_LE(shown.right(), places.control.width - 2);
}

TEST_F(ControlPainting, PaintIntoASmallerImageGivesTheTopLeftPart) {
  testing::drawPolyline(control, testing::zigzag(control, 5));
  const Bitmap whole = painter.paint(host::elementsOf(control));
  Bitmap part(120, 70, {1, 2, 3});
  painter.paintInto(part, host::elementsOf(control));
  int32_t mismatches = 0;
  for (int32_t y = 0; y < part.height(); ++y)
    for (int32_t x = 0; x < part.width(); ++x) mismatches += part.pixel(x, y) != whole.pixel(x, y);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(ControlPainting, APictureIsTheSameWhateverThePainterPaintedBefore) {
  testing::drawPolyline(control, testing::zigzag(control, 9), 0x0000FF);
  const std::vector<uint8_t> fresh =
      ControlPainter(std::nullopt).encode(host::elementsOf(control), PictureFormat::Png, 1);
  control::Curvetta large;
  large.resize(30000, 20000);  // 2000 x 1333 pixels: at scale 2 past the room a painter keeps
  large.show();
  large.setGraphBackColor(0x00FF00);
  testing::drawPolyline(large, testing::zigzag(large, 50), 0xFF0000);
  ControlPainter used(std::nullopt);
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    used.encode(host::elementsOf(large), PictureFormat::Png, scale);
    EXPECT_EQ(used.encode(host::elementsOf(control), PictureFormat::Png, 1), fresh);
  }
}

TEST_F(ControlPainting, EmptyControlPaintsAnEmptyImage) {
  control.resize(0, 0);
  const Bitmap image = painter.paint(host::elementsOf(control));
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.height(), 0);
}

}  // namespace
}  // namespace tessil::host
