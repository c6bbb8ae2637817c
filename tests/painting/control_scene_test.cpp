// The scene's texts: one size per axis, the gaps between labels, the floor, the title's lines.
#include "painting/control_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "host/hosting/picture_elements.h"
#include "control/tick_labels.h"
#include "painting/element_places.h"
#include "painting/text/text_shaper.h"
#include "platform/runtime/utf16.h"
#include "tests/control/control_fixture.h"

namespace tessil::host {
namespace {

struct Box {
  double left, top, right, bottom;
};

// Where a text's ink and advance lie, its line's ascent and descent included.
Box boxOf(ChartFonts& fonts, const SceneText& text) {
  const TextExtent e = fonts.measure(text.shaped, text.size);
  return {text.originX + e.inkLeft, text.baseline - e.ascent, text.originX + e.inkRight, text.baseline + e.descent};
}

platform::LabelArray& labelsOf(control::Curvetta& control, char axis) {
  return const_cast<platform::LabelArray&>(axis == 'x' ? control.ejex() : control.ejey());
}

control::HostServices services(char16_t separator) {
  control::HostServices s;
  s.decimalSeparator = separator;
  return s;
}

struct LabelSet {
  double low, high;
};

// Values from 1e-9 to 1e12, negative ones, and the demo's own pressure range.
constexpr LabelSet kLabelSets[] = {{0, 1e-9},
                                   {1e-9, 5e-9},
                                   {-1e12, 1e12},
                                   {1e12, 1e12 + 12345.678},
                                   {-0.001, -5e-7},
                                   {1009.66, 1026.36},
                                   {-123456.789, 98765.4321}};
constexpr int16_t kFontSizes[] = {6, 8, 12, 24, 36};
struct ControlSize {
  int width, height;
};
constexpr ControlSize kControlSizes[] = {{60, 40}, {433, 314}, {800, 500}, {1600, 1000}};

// Lays out a control of `size` whose one axis shows the labels of `set`, the other axis and
// the title empty, and checks every rule an axis's labels follow.
void checkAxis(char axis, const LabelSet& set, char16_t separator, int16_t fontSize, const ControlSize& size) {
  control::Curvetta control(services(separator));
  control.resize(static_cast<float>(size.width * 15), static_cast<float>(size.height * 15));
  control.show();
  control.setTitle(u"");
  control.setAxesFontSize(fontSize);
  for (int16_t i = 0; i < 5; ++i) labelsOf(control, axis == 'x' ? 'y' : 'x').item(i).setCaption(u"");
  control::writeTickLabels(labelsOf(control, axis), set.low, set.high, separator);
  ChartFonts fonts(std::nullopt);
  const ControlScene scene = layOutControl(host::elementsOf(control), fonts);
  const ElementPlaces places = placeElements(host::elementsOf(control));
  const PixelRect& plot = places.grafico;
  const double setSize = pixelSize(labelsOf(control, axis).item(0).font());

  // The texts shown, in the labels' order (the scene keeps it), each with the index of its
  // label; where two captions are the same, which of them a text is goes unchecked.
  std::vector<std::pair<int, const SceneText*>> shown;
  std::set<std::u16string> distinct;
  for (int16_t i = 0; i < 5; ++i) distinct.insert(labelsOf(control, axis).item(i).caption());
  int next = 0;
  for (const SceneText& text : scene.texts) {
    while (next < 5 &&
           platform::toUtf8(labelsOf(control, axis).item(static_cast<int16_t>(next)).caption()) != text.shaped.text)
      ++next;
    ASSERT_LT(next, 5) << text.shaped.text << " is no label's";
    shown.emplace_back(next++, &text);
  }
  // Without room beside the plot surface inside the frame's border, an axis shows nothing.
  const bool room = axis == 'x' ? plot.bottom() < size.height - 2 : plot.left > 2;
  if (!room || plot.width <= 0 || plot.height <= 0) {
    EXPECT_TRUE(shown.empty());
    return;
  }
  ASSERT_FALSE(shown.empty());

  const double common = shown.front().second->size;
  for (const auto& [index, text] : shown) {
    SCOPED_TRACE(text->shaped.text);
    EXPECT_EQ(text->size, common) << "one size for the axis";
    for (const ShapedRun& run : text->shaped.runs)
      for (const ShapedGlyph& glyph : run.glyphs) EXPECT_NE(glyph.index, 0u) << "a missing glyph";
    const Box box = boxOf(fonts, *text);
    if (axis == 'x') {
      EXPECT_GE(box.top, plot.bottom() - 1e-9) << "over the plot surface";
    } else {
      EXPECT_LE(box.right, plot.left + 1e-9) << "over the plot surface";
    }
  }
  EXPECT_LE(common, setSize);
  EXPECT_GE(common, std::min(setSize, kFloorSize) * (1 - 1e-5)) << "under the floor";
  if (shown.size() < 5 && distinct.size() == 5) {
    // Hidden only where the floor size could not keep them apart, every other one; those
    // left may then take a larger size.
    for (std::size_t k = 0; k < shown.size(); ++k)
      EXPECT_EQ(shown[k].first, static_cast<int>(k * (shown.size() == 3 ? 2 : 4))) << "every other label";
  }
  for (std::size_t k = 1; k < shown.size(); ++k) {
    const Box before = boxOf(fonts, *shown[k - 1].second), after = boxOf(fonts, *shown[k].second);
    if (axis == 'x') {
      EXPECT_GE(after.left - before.right, common / 2 - 1e-6) << "half an em apart";
    } else {
      EXPECT_GE(before.top, after.bottom - 1e-6) << "one above the other";
    }
  }
}

TEST(ControlScene, TickLabelsOfAnAxisShareOneSizeKeepApartAndNeverReachThePlotSurface) {
  for (const char axis : {'x', 'y'})
    for (const LabelSet& set : kLabelSets)
      for (const char16_t separator : {u'.', u','})
        for (const int16_t fontSize : kFontSizes)
          for (const ControlSize& size : kControlSizes) {
            SCOPED_TRACE(std::string(1, axis) + " " + std::to_string(set.low) + ".." + std::to_string(set.high) +
                         (separator == u',' ? " comma" : "") + " at " + std::to_string(fontSize) + " pt in " +
                         std::to_string(size.width) + "x" + std::to_string(size.height));
            checkAxis(axis, set, separator, fontSize, size);
          }
}

TEST(ControlScene, LabelsThatFitKeepTheirSetSizeAndTheLargeOnesShrinkTogether) {
  control::Curvetta control(services(u'.'));
  control.resize(6495, 4710);
  control.show();
  ChartFonts fonts(std::nullopt);
  // The demo's pressure labels at 12 points: the widest sets the size of all five.
  control.setAxesFontSize(12);
  control::writeTickLabels(labelsOf(control, 'y'), 1009.66, 1026.36, u'.');
  control::writeTickLabels(labelsOf(control, 'x'), 0, 23.9, u'.');
  ControlScene scene = layOutControl(host::elementsOf(control), fonts);
  std::vector<double> ySizes, xSizes;
  for (std::size_t i = 1; i < scene.texts.size(); ++i) (i <= 5 ? ySizes : xSizes).push_back(scene.texts[i].size);
  ASSERT_EQ(ySizes.size(), 5u);
  ASSERT_EQ(xSizes.size(), 5u);
  EXPECT_LT(ySizes[0], pixelSize(control.ejey().item(0).font()));
  for (const double size : ySizes) EXPECT_EQ(size, ySizes[0]);
  // The x labels fit at their own size, as the title does.
  for (const double size : xSizes) EXPECT_EQ(size, pixelSize(control.ejex().item(0).font()));
  EXPECT_EQ(scene.texts[0].size, pixelSize(control.titulo().font()));
}

// The title's lines: their texts, and where each lies.
struct Title {
  std::vector<std::string> lines;
  std::vector<Box> boxes;
  double size = 0;
};

Title titleOf(const std::u16string& caption, ControlSize size) {
  control::Curvetta control(services(u'.'));
  control.resize(static_cast<float>(size.width * 15), static_cast<float>(size.height * 15));
  control.show();
  control.setTitle(caption);
  for (const char axis : {'x', 'y'})
    for (int16_t i = 0; i < 5; ++i) labelsOf(control, axis).item(i).setCaption(u"");
  ChartFonts fonts(std::nullopt);
  const ControlScene scene = layOutControl(host::elementsOf(control), fonts);
  Title title;
  for (const SceneText& text : scene.texts) {
    title.lines.push_back(text.shaped.text);
    title.boxes.push_back(boxOf(fonts, text));
    title.size = text.size;
  }
  return title;
}

TEST(ControlScene, ATitleTooLongForOneLineBreaksIntoTwoAndATitleTooLongForTwoEndsInAnEllipsis) {
  const std::u16string words =
      u"Temperatura media del aire en la estaci\u00F3n meteorol\u00F3gica del puerto (\u00B0C)";
  struct Case {
    std::u16string caption;
    ControlSize size;
    std::size_t lines;
    bool cut;
  } cases[] = {
      {u"Temperatura (\u00B0C)", {433, 314}, 1, false},
      {words + u", de enero a diciembre", {433, 314}, 1, false},  // one line at the floor size
      {words + u", de enero a diciembre, medida cada hora en el muelle del puerto y en la estaci\u00F3n",
       {433, 314},
       2,
       false},
      {std::u16string(80, u'\u6E29'), {300, 200}, 2, false},  // no spaces: broken between characters
      {words + words + words + words + words, {433, 314}, 2, true},
      {std::u16string(100'000, u'W'), {433, 314}, 2, true},
      {std::u16string(100'000, u'W'), {1600, 1000}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::toUtf8(c.caption.substr(0, 30)));
    const Title title = titleOf(c.caption, c.size);
    ASSERT_EQ(title.lines.size(), c.lines);
    const std::string whole = platform::toUtf8(c.caption);
    const bool cut = title.lines.back().ends_with("\u2026");
    EXPECT_EQ(cut, c.cut);
    // Each line is a piece of the title in order, the break's space left out.
    std::size_t from = 0;
    for (std::string line : title.lines) {
      if (line.ends_with("\u2026")) line.resize(line.size() - 3);
      const std::size_t at = whole.find(line, from);
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_LE(at - from, 1u);
      from = at + line.size();
    }
    if (!cut) {
      EXPECT_EQ(from, whole.size());
    }
    // Inside the frame, the second line under the first, at the floor size or larger.
    for (const Box& box : title.boxes) {
      EXPECT_GE(box.left, 2 - 1e-6);
      EXPECT_LE(box.right, c.size.width - 2 + 1e-6);
    }
    if (title.boxes.size() == 2) {
      EXPECT_GE(title.boxes[1].top, title.boxes[0].bottom - 1e-6);
    }
    EXPECT_GE(title.size, kFloorSize * (1 - 1e-5));
  }
}

TEST(ControlScene, TheTitleIsCentredOnThePlotSurfaceAtEverySize) {
  for (const ControlSize size : {ControlSize{433, 314}, ControlSize{1600, 1000}, ControlSize{200, 150}}) {
    control::Curvetta control(services(u'.'));
    control.resize(static_cast<float>(size.width * 15), static_cast<float>(size.height * 15));
    control.show();
    ChartFonts fonts(std::nullopt);
    const ControlScene scene = layOutControl(host::elementsOf(control), fonts);
    const PixelRect plot = placeElements(host::elementsOf(control)).grafico;
    const Box box = boxOf(fonts, scene.texts.front());
    EXPECT_NEAR((box.left + box.right) / 2, plot.left + plot.width / 2.0, 0.5) << size.width;
  }
}

TEST(ShownText, ControlsDirectionMarksAndBadUtf8DrawNothingOrTheReplacementCharacter) {
  const struct {
    std::string text;
    std::u32string shown;
  } cases[] = {
      {"a\xFF"
       "b",
       U"a\uFFFDb"},
      {"\xE6\xB8", U"\uFFFD\uFFFD"},
      {std::string("a\0b", 3), U"ab"},
      {"a\tb\r\n\x1B[31m\x7F\xC2\x85", U"ab[31m"},
      {"\xE2\x80\xAE"
       "abc\xE2\x80\xAC\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F",
       U"abcx"},
      {"\xE6\xB8\xA9\xF0\x9F\x98\x80", U"\u6E29\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(shownCodePoints(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace tessil::host
