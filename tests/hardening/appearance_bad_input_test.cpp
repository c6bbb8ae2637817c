// The eight appearance properties through the dispatch interface, over the inputs a host can
// pass them: every variant type, colours and sizes beyond what an element takes, non-finite
// numbers, Null, objects, arrays, empty and huge texts, and the wrong number of arguments.
#include <gtest/gtest.h>

#include <limits>

#include "platform/recordsets/memory_recordset.h"
#include "tests/hardening/control_state.h"
#include "tessil/curvetta.h"

namespace tessil::testing {
namespace {

using platform::Variant;
using Row = MatrixRow;

// Not a refusal in itself: the colour and font-size tables expect error 6 for NaN because it
// converts to no integer, while the title table expects the text "nan".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr int32_t kSetGraphBackColor = dispid::kSetGraphBackColor;
constexpr int32_t kSetGraphForeColor = dispid::kSetGraphForeColor;
constexpr int32_t kSetXAxeColor = dispid::kSetXAxeColor;
constexpr int32_t kSetYAxeColor = dispid::kSetYAxeColor;
constexpr int32_t kSetAxesFontSize = dispid::kSetAxesFontSize;
constexpr int32_t kSetTitle = dispid::kSetTitle;
constexpr int32_t kSetTitleForecolor = dispid::kSetTitleForecolor;
constexpr int32_t kSetTitleFontSize = dispid::kSetTitleFontSize;

// Two numbers in one dimension. An array converts to no colour, size or text, so the colour,
// font-size and title tables each expect error 13 for it.
Variant anArray() { return arrayArgument({{1, 2}}, {1, 2}); }
// A recordset without rows is enough, since the colour and title tables expect the object to be
// refused for its type (error 13), whatever it holds.
Variant aRecordset() {
  return Variant::object(std::make_shared<platform::MemoryRecordset>(std::vector<platform::MemoryRecordset::Row>{}));
}

// The inputs of a colour property. `apply` is what a colour the element takes does to the state.
std::vector<Row> colourRows(const std::function<void(ControlState&, platform::OleColor)>& apply) {
  // The inner lambda copies `apply` and `colour`, because it is stored in the returned rows and
  // runs after the `colour` parameter is gone; capturing by reference there would leave it
  // dangling.
  const auto set = [&](platform::OleColor colour) { return [=](ControlState& s) { apply(s, colour); }; };
  // The third value of a row is the expected error number, 0 when the colour is taken. The numbers
  // separate the stages: 450 for the argument count, 94 for Null, 13 for a value that is no
  // number, 6 for a number that does not fit 32 bits, 380 for one that fits but names no colour.
  // So 2147483648.0, one past the largest 32-bit integer, gives 6, while 0x01000000, one past
  // white, gives 380. The system colours are tried on both sides of their upper end: 0x80000018 is
  // taken and 0x80000019 is not.
  return {
      {"an RGB value", {Variant::longInteger(0x123456)}, 0, set(0x123456)},
      {"white as a double", {Variant::real(16777215)}, 0, set(0xFFFFFF)},
      {"a single", {Variant::single(255)}, 0, set(255)},
      {"a 16-bit integer", {Variant::integer(128)}, 0, set(128)},
      {"digits as text", {Variant::string(u" 65280 ")}, 0, set(65280)},
      {"a half rounds to even", {Variant::real(254.5)}, 0, set(254)},
      {"by reference", {byReference(Variant::longInteger(0x00FF00))}, 0, set(0x00FF00)},
      {"Empty is black", {Variant()}, 0, set(0)},
      {"the first system colour",
       {Variant::longInteger(static_cast<int32_t>(0x80000000u))},
       0,
       set(static_cast<platform::OleColor>(0x80000000u))},
      {"the last system colour",
       {Variant::longInteger(static_cast<int32_t>(0x80000018u))},
       0,
       set(static_cast<platform::OleColor>(0x80000018u))},
      {"beyond RGB", {Variant::longInteger(0x01000000)}, 380, kUnchanged},
      {"a system colour that does not exist",
       {Variant::longInteger(static_cast<int32_t>(0x80000019u))},
       380,
       kUnchanged},
      {"-1", {Variant::longInteger(-1)}, 380, kUnchanged},
      {"True, which is -1", {Variant::boolean(true)}, 380, kUnchanged},
      {"beyond 32 bits", {Variant::real(2147483648.0)}, 6, kUnchanged},
      {"far beyond 32 bits", {Variant::real(-1e300)}, 6, kUnchanged},
      {"NaN", {Variant::real(kNaN)}, 6, kUnchanged},
      {"infinity", {Variant::real(kInfinity)}, 6, kUnchanged},
      {"a colour name", {Variant::string(u"red")}, 13, kUnchanged},
      {"empty text", {Variant::string(u"")}, 13, kUnchanged},
      {"Null", {Variant::null()}, 94, kUnchanged},
      {"Null by reference", {byReference(Variant::null())}, 94, kUnchanged},
      {"no object", {Variant::object(nullptr)}, 13, kUnchanged},
      {"a recordset", {aRecordset()}, 13, kUnchanged},
      {"an array", {anArray()}, 13, kUnchanged},
      {"no argument", {}, 450, kUnchanged},
      {"two arguments", {Variant::longInteger(1), Variant::longInteger(2)}, 450, kUnchanged},
  };
}

// The inputs of a font-size property. `apply` is what a size the labels take does to the state.
std::vector<Row> fontSizeRows(const std::function<void(ControlState&, float)>& apply) {
  // Copies its captures for the same reason as in `colourRows`: the rows outlive the `size`
  // parameter.
  const auto set = [&](float size) { return [=](ControlState& s) { apply(s, size); }; };
  // Sizes from 1 to 2160 are taken after rounding to a 16-bit integer, and the conversion fails
  // before the range is looked at: 32767 fits and gives 380, 32768 does not and gives 6. Halves go
  // to the even neighbour, so 12.5 becomes 12 and 13.5 becomes 14. That is why the low row
  // subtracts 1 more: -32768.5 would round to -32768, which still fits 16 bits, whereas -32769.5
  // rounds to -32770 and overflows. The million digits are a valid number that is too large, hence
  // 6 and not 13.
  return {
      {"12 points", {Variant::integer(12)}, 0, set(12)},
      {"1 point", {Variant::longInteger(1)}, 0, set(1)},
      {"the largest size", {Variant::integer(2160)}, 0, set(2160)},
      {"a half rounds to even", {Variant::string(u"12.5")}, 0, set(12)},
      {"another half rounds up to even", {Variant::real(13.5)}, 0, set(14)},
      {"by reference", {byReference(Variant::integer(9))}, 0, set(9)},
      {"0", {Variant::integer(0)}, 380, kUnchanged},
      {"Empty, which is 0", {Variant()}, 380, kUnchanged},
      {"negative", {Variant::integer(-5)}, 380, kUnchanged},
      {"True, which is -1", {Variant::boolean(true)}, 380, kUnchanged},
      {"one point too large", {Variant::integer(2161)}, 380, kUnchanged},
      {"the largest 16-bit integer", {Variant::integer(32767)}, 380, kUnchanged},
      {"beyond 16 bits", {Variant::longInteger(32768)}, 6, kUnchanged},
      {"below 16 bits", {Variant::real(-32768.5 - 1)}, 6, kUnchanged},
      {"NaN", {Variant::real(kNaN)}, 6, kUnchanged},
      {"infinity", {Variant::single(std::numeric_limits<float>::infinity())}, 6, kUnchanged},
      {"a word", {Variant::string(u"big")}, 13, kUnchanged},
      {"a million digits", {Variant::string(std::u16string(1000000, u'9'))}, 6, kUnchanged},
      {"Null", {Variant::null()}, 94, kUnchanged},
      {"no object", {Variant::object(nullptr)}, 13, kUnchanged},
      {"an array", {anArray()}, 13, kUnchanged},
      {"no argument", {}, 450, kUnchanged},
      {"two arguments", {Variant::integer(12), Variant::integer(12)}, 450, kUnchanged},
  };
}

TEST(AppearanceBadInput, SetGraphBackColor) {
  // The surface repaints in its new background: what was drawn is gone.
  checkRows(kSetGraphBackColor, colourRows([](ControlState& s, platform::OleColor c) {
              // Set before `cleared()` is called, so the expected surface is worked out from a
              // state that already holds the new background.
              s.graphBack = c;
              s.surface = s.cleared();
            }));
}

TEST(AppearanceBadInput, SetGraphForeColor) {
  // The curve already drawn keeps its colour.
  checkRows(kSetGraphForeColor, colourRows([](ControlState& s, platform::OleColor c) { s.graphFore = c; }));
}

TEST(AppearanceBadInput, SetXAxeColor) {
  // Replaces the colours of the five x labels and leaves `yColors` as it was: the property of one
  // axis must not reach the other.
  checkRows(kSetXAxeColor, colourRows([](ControlState& s, platform::OleColor c) { s.xColors.assign(5, c); }));
}

TEST(AppearanceBadInput, SetYAxeColor) {
  // The mirror case: five y labels change and `xColors` stays.
  checkRows(kSetYAxeColor, colourRows([](ControlState& s, platform::OleColor c) { s.yColors.assign(5, c); }));
}

TEST(AppearanceBadInput, SetTitleForecolor) {
  // The title has its own colour, so the label colours of both axes stay out of the expected
  // change.
  checkRows(kSetTitleForecolor, colourRows([](ControlState& s, platform::OleColor c) { s.titleColor = c; }));
}

TEST(AppearanceBadInput, SetAxesFontSize) {
  // Every tick label takes the size; none moves.
  checkRows(kSetAxesFontSize, fontSizeRows([](ControlState& s, float size) {
              // One property serves both axes, so ten labels change together, unlike the colours,
              // which are set per axis.
              s.xFontSizes.assign(5, size);
              s.yFontSizes.assign(5, size);
            }));
}

TEST(AppearanceBadInput, SetTitleFontSize) {
  // A size the title takes is followed by the layout a resize to the same size makes; a
  // refused one runs no layout (a second layout would move the plot surface).
  const auto control = drawnControl();
  // The expected geometry is measured on a real control instead of being written out as numbers,
  // so it follows the layout code when that changes.
  control->resize(6495, 4710);
  // A copy taken once, before the rows run. Each accepted size expects this same geometry, so the
  // layout must not depend on the title's font size.
  const auto laidOutAgain = stateOf(*control).geometry;
  // Capturing by reference works here because `checkRows` uses the rows while `laidOutAgain` is
  // still in scope.
  checkRows(kSetTitleFontSize, fontSizeRows([&](ControlState& s, float size) {
              s.titleFontSize = size;
              s.geometry = laidOutAgain;
            }));
}

TEST(AppearanceBadInput, SetTitle) {
  // Expected titles are UTF-8 while the arguments are UTF-16, so U+00F3 is expected as the two
  // bytes C3 B3 and the emoji, a surrogate pair, as four bytes.
  const auto title = [](std::string text) { return [=](ControlState& s) { s.title = text; }; };
  // 1,048,576 units. As W is ASCII, the expected UTF-8 text has exactly as many bytes, so a title
  // cut short would show.
  const std::u16string huge(1 << 20, u'W');
  // Text accepts what the numeric properties refuse: Empty, NaN and infinity become titles,
  // leaving Null, objects, arrays and a wrong argument count as errors. The row with the NUL
  // passes the length 3 on both sides, since a string built from the bare literal would end at the
  // NUL and hold just "a".
  checkRows(kSetTitle,
            {
                {"empty text", {Variant::string(u"")}, 0, title("")},
                {"a mebi-character title", {Variant::string(huge)}, 0, title(std::string(1 << 20, 'W'))},
                {"accents and an emoji",
                 {Variant::string(u"Presi\u00F3n \U0001F600")},
                 0,
                 title("Presi\xC3\xB3n \xF0\x9F\x98\x80")},
                // Kept as given; shown, like any unpaired surrogate, as U+FFFD.
                {"an unpaired surrogate", {Variant::string(std::u16string(1, u'\xD800'))}, 0, title("\xEF\xBF\xBD")},
                {"an embedded NUL", {Variant::string(std::u16string(u"a\0b", 3))}, 0, title(std::string("a\0b", 3))},
                {"by reference", {byReference(Variant::string(u"t"))}, 0, title("t")},
                {"a double", {Variant::real(1.5)}, 0, title("1.5")},
                {"a large double", {Variant::real(1e300)}, 0, title("1e+300")},
                {"a 16-bit integer", {Variant::integer(-7)}, 0, title("-7")},
                {"True", {Variant::boolean(true)}, 0, title("True")},
                {"Empty", {Variant()}, 0, title("")},
                {"infinity", {Variant::real(kInfinity)}, 0, title("inf")},
                {"NaN", {Variant::real(kNaN)}, 0, title("nan")},
                {"Null", {Variant::null()}, 94, kUnchanged},
                {"no object", {Variant::object(nullptr)}, 13, kUnchanged},
                {"a recordset", {aRecordset()}, 13, kUnchanged},
                {"an array", {anArray()}, 13, kUnchanged},
                {"no argument", {}, 450, kUnchanged},
                {"two arguments", {Variant::string(u"a"), Variant::string(u"b")}, 450, kUnchanged},
            });
}

}  // namespace
}  // namespace tessil::testing
