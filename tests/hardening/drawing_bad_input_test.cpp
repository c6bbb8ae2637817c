// The three drawing methods through the dispatch interface, over the inputs a host can pass
// them: objects that are not recordsets, recordsets with odd values, arrays of every wrong
// shape, out-of-range bounds and counts, non-finite and huge values, Null, texts where numbers
// belong, and the wrong number of arguments. Each row states the error and the state left:
// extents, tick texts and what the surface shows.
#include <gtest/gtest.h>

#include <limits>

#include "platform/recordsets/memory_recordset.h"
#include "tests/hardening/control_state.h"
#include "tessil/curvetta.h"

namespace tessil::testing {
namespace {

using platform::MemoryRecordset;
using platform::Variant;
using Row = MatrixRow;
using Extents = std::array<double, 4>;  // maxX, minX, maxY, minY

// Builds tables of calls for the three drawing members and hands them to checkRows, which runs
// each row on its own control with the reference curve already drawn. Small helpers wrap
// recordsets, numbers and coefficient arrays as arguments, and leaves() turns the expected
// extents, labels and surface into a change to the starting state. What a failing row changes
// shows how far the call got: extents first, then x labels, y labels and the picture. Whatever a
// row does not name must still hold the reference values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr int32_t kDrawFromRecordset = dispid::kDrawFromRecordset;
constexpr int32_t kDrawPolynomial = dispid::kDrawPolynomial;
constexpr int32_t kDrawLinear = dispid::kDrawLinear;

// The reference curve every row starts from: (0, 0), (10, 5), (20, 2).
const Texts kReferenceY = {".", "3.75", "7.5", "11.25", "15."};

// Builds the change a row expects. An absent optional means that part must stay as it was, which
// is a real check, because the reference extents are 20, 0, 15, 0 and its labels differ from those
// of most rows.
StateChange leaves(std::optional<Extents> extents, std::optional<Texts> x, std::optional<Texts> y,
                   bool clearsTheSurface = false) {
  // Captures by value, since the change runs later inside checkRows, after the arguments of
  // leaves() are gone.
  return [=](ControlState& s) {
    if (extents) s.setExtents(*extents);
    if (x) s.x = *x;
    if (y) s.y = *y;
    // Stands for a call that cleared the surface and then failed before it drew. A row that
    // expects a new curve leaves this off, because checkRows fills in the surface itself.
    if (clearsTheSurface) s.surface = s.cleared();
  };
}

// Field 0 holds x and the field numbered by the col argument holds y, so with the default two
// fields col 1 is the usable choice and col 2 is past the end. Passing 0 fields goes with rows
// that are empty.
Variant records(std::vector<MemoryRecordset::Row> rows, int16_t fields = 2) {
  return Variant::object(std::make_shared<MemoryRecordset>(fields, std::move(rows)));
}

// For records whose values are all plain doubles. Rows that need a Null, a text or an object in a
// field are put together with records() directly.
Variant numbers(std::initializer_list<std::pair<double, double>> points) {
  std::vector<MemoryRecordset::Row> rows;
  for (const auto& [x, y] : points) rows.push_back({Variant::real(x), Variant::real(y)});
  return records(std::move(rows));
}

// Takes 16 bits, so a value such as 32768 has to be passed with Variant::longInteger to reach the
// member unchanged.
Variant integer(int16_t value) { return Variant::integer(value); }
Variant real(double value) { return Variant::real(value); }

// The x values of a recordset are divided by 1000 for the extents: 0 to 2000 gives 0 to 2. They
// come from the first and last record and not from a search, so x values 1000, 5000, 1000 give the
// extents 1 and 1. The y values are searched, and 10 is added to the largest as headroom.
TEST(DrawingBadInput, DrawFromRecordset) {
  // Makes a new recordset at each use, so no two rows share one.
  const auto three = [] { return numbers({{0, 5}, {1000, 15}, {2000, 10}}); };
  // The y values 5, 15, 10 give 5 to 15 + 10 = 25, and five labels at steps of 20 / 4 = 5. Zero is
  // written as a lone point, and whole numbers keep their trailing point.
  const auto drawn =
      leaves(Extents{2, 0, 25, 5}, Texts{".", ".5", "1.", "1.5", "2."}, Texts{"5.", "10.", "15.", "20.", "25."});
  // The x extents of (4000, 8000) and their labels, stored before a y value fails.
  const auto xOnly = leaves(Extents{8, 4, 15, 0}, Texts{"4.", "5.", "6.", "7.", "8."}, std::nullopt);
  // One record more than a signed 16-bit count can hold. x ends at 32767 / 1000 = 32.767 and y
  // runs over 0 to 9, so its extents are 0 and 19. The expected x labels fit averages of texts
  // already rounded: the middle 16.3835 shows as 16.384, and halfway from there to 32.767 is
  // 24.5755, shown as 24.576. The exact three-quarter point, 24.57525, would round to 24.575.
  std::vector<MemoryRecordset::Row> many;
  for (int i = 0; i < 32768; ++i) many.push_back({Variant::longInteger(i), Variant::longInteger(i % 10)});
  // Takes any Variant for either field, for records that mix numbers with texts, Nulls or objects.
  const auto row = [](Variant x, Variant y) { return MemoryRecordset::Row{std::move(x), std::move(y)}; };
  const Variant null = Variant::null();
  // A real object, but not a recordset. It serves both as the first argument and as a y value, and
  // gives 13 in both places.
  const Variant blob = Variant::object(std::make_shared<platform::BinaryValue>(std::vector<uint8_t>{1}));
  // Formatted by the same function as the labels, which spares writing out more than 300 digits.
  // Adding 10 to 1.7e308 changes nothing in a double, so both y ends show this text.
  const std::string huge = tickText(1.7e308);

  // The rows follow the stages of the call. A bad argument changes nothing. With x values 6000 and
  // a word, only the smallest x becomes 6 and the largest stays at the reference 20. A lone
  // infinite y is stored because there is no second value to compare it with, while two of them
  // fail in the search. When the midpoint of the y ends overflows, labels 0 and 4 are new and
  // labels 1 to 3 keep 3.75, 7.5 and 11.25. One record leaves an x span of zero, so the renderer
  // fails on a cleared surface.
  checkRows(
      kDrawFromRecordset,
      {
          {"three records", {three(), integer(1)}, 0, drawn, Row::SurfaceAfter::NewCurve},
          {"col as text", {three(), Variant::string(u"1")}, 0, drawn, Row::SurfaceAfter::NewCurve},
          {"both by reference", {byReference(three()), byReference(integer(1))}, 0, drawn, Row::SurfaceAfter::NewCurve},
          {"x as numeric text",
           {records({row(Variant::string(u"2000"), real(1)), row(Variant::string(u" 4000 "), real(3))}), integer(1)},
           0,
           leaves(Extents{4, 2, 13, 1}, Texts{"2.", "2.5", "3.", "3.5", "4."}, Texts{"1.", "4.", "7.", "10.", "13."}),
           Row::SurfaceAfter::NewCurve},
          {"booleans as y",
           {records({row(real(0), Variant::boolean(true)), row(real(1000), Variant::boolean(false))}), integer(1)},
           0,
           leaves(Extents{1, 0, 10, -1}, Texts{".", ".25", ".5", ".75", "1."},
                  Texts{"-1.", "1.75", "4.5", "7.25", "10."}),
           Row::SurfaceAfter::NewCurve},
          // Nothing happens before the recordset is taken.
          {"no object", {Variant::object(nullptr), integer(1)}, 91, kUnchanged},
          {"an object that is not a recordset", {blob, integer(1)}, 13, kUnchanged},
          {"a number", {Variant::longInteger(5), integer(1)}, 13, kUnchanged},
          {"Null", {null, integer(1)}, 13, kUnchanged},
          {"Empty", {Variant(), integer(1)}, 13, kUnchanged},
          {"an array", {pointTable({0, 1}, {0, 1}), integer(1)}, 13, kUnchanged},
          {"col beyond 16 bits", {three(), Variant::longInteger(32768)}, 6, kUnchanged},
          {"col NaN", {three(), real(kNaN)}, 6, kUnchanged},
          {"col Null", {three(), null}, 94, kUnchanged},
          {"col a word", {three(), Variant::string(u"uno")}, 13, kUnchanged},
          {"no records", {records({}), integer(1)}, 3021, kUnchanged},
          {"records without fields", {records({{}, {}}, 0), integer(1)}, 3265, kUnchanged},
          {"the first x Null", {records({row(null, real(1)), row(real(9000), real(2))}), integer(1)}, 94, kUnchanged},
          // The first x is stored at once; the last one fails.
          {"the last x a word",
           {records({row(real(6000), real(1)), row(Variant::string(u"seis"), real(2))}), integer(1)},
           13,
           leaves(Extents{20, 6, 15, 0}, std::nullopt, std::nullopt)},
          // Past the x labels, a failing y search leaves the y side and the picture.
          {"col beyond the fields", {numbers({{4000, 1}, {8000, 2}}), integer(2)}, 3265, xOnly},
          {"col negative", {numbers({{4000, 1}, {8000, 2}}), integer(-1)}, 3265, xOnly},
          {"col 1.5 rounds to 2", {numbers({{4000, 1}, {8000, 2}}), real(1.5)}, 3265, xOnly},
          {"a y Null", {records({row(real(4000), real(1)), row(real(8000), null)}), integer(1)}, 94, xOnly},
          {"a y word",
           {records({row(real(4000), Variant::string(u"uno")), row(real(8000), real(2))}), integer(1)},
           13,
           xOnly},
          {"a y blob", {records({row(real(4000), real(1)), row(real(8000), blob)}), integer(1)}, 13, xOnly},
          {"a y NaN", {numbers({{4000, kNaN}, {8000, 1}}), integer(1)}, 6, xOnly},
          {"y infinite", {numbers({{4000, kInfinity}, {8000, kInfinity}}), integer(1)}, 6, xOnly},
          // A lone infinite y is the smallest y, stored before the headroom overflows.
          {"a lone infinite y",
           {numbers({{4000, kInfinity}}), integer(1)},
           6,
           leaves(Extents{4, 4, 15, kInfinity}, Texts(5, "4."), std::nullopt)},
          // The y ends are labelled; their sum overflows at the midpoint.
          {"y at the top of the double range",
           {numbers({{0, 1.7e308}, {1000, 1.7e308}}), integer(1)},
           6,
           leaves(Extents{1, 0, 1.7e308, 1.7e308}, Texts{".", ".25", ".5", ".75", "1."},
                  Texts{huge, "3.75", "7.5", "11.25", huge})},
          // The renderer's failures come after every extent and label is new.
          {"one record",
           {numbers({{3000, 7}}), integer(1)},
           11,
           leaves(Extents{3, 3, 17, 7}, Texts(5, "3."), Texts{"7.", "9.5", "12.", "14.5", "17."}, true)},
          {"the same x first and last",
           {numbers({{1000, 1}, {5000, 2}, {1000, 3}}), integer(1)},
           11,
           leaves(Extents{1, 1, 13, 1}, Texts(5, "1."), Texts{"1.", "4.", "7.", "10.", "13."}, true)},
          {"more than 32 767 records",
           {records(std::move(many)), integer(1)},
           6,
           leaves(Extents{32.767, 0, 19, 0}, Texts{".", "8.192", "16.384", "24.576", "32.767"},
                  Texts{".", "4.75", "9.5", "14.25", "19."})},
          {"one argument", {three()}, 450, kUnchanged},
          {"three arguments", {three(), integer(1), integer(1)}, 450, kUnchanged},
      });
}

// coef(j + 1, 1) = values[j], with the caller's bounds.
Variant coefficients(std::initializer_list<double> values) {
  // The first bound is 1 to the number of values and the second is 1 to 1, so the constant term
  // sits in row 1. The list {1, 0, 1} stands for 1 + 0x + x².
  return arrayArgument({{1, static_cast<int32_t>(values.size())}, {1, 1}}, values);
}

// Samples the polynomial from a to b in steps of h, up to degree mx. The samples are all taken
// before the labels are written, so a failure among them leaves the control as it was.
TEST(DrawingBadInput, DrawPolynomial) {
  // 1 + x² from 0 to 2 by 0.5; the stored extents never change, whatever happens.
  const auto onePlusXSquared = [] { return coefficients({1, 0, 1}); };
  // The samples run from 1 to 5, and with the headroom of 10 the y labels span 1 to 15 in steps of
  // 14 / 4 = 3.5. No extents are given, so the reference ones must survive the call.
  const auto drawn = leaves(std::nullopt, Texts{".", ".5", "1.", "1.5", "2."}, Texts{"1.", "4.5", "8.", "11.5", "15."});
  // Fixes the argument order: coefficients, start, end, step, degree. It makes exactly five, so
  // the rows that test a wrong count list their arguments by hand.
  const auto call = [](Variant coef, Variant a, Variant b, Variant h, Variant mx) {
    return std::vector<Variant>{std::move(coef), std::move(a), std::move(b), std::move(h), std::move(mx)};
  };
  // The call that must succeed; the failing rows mostly vary one argument of it.
  const auto standard = [&] { return call(onePlusXSquared(), real(0), real(2), real(0.5), integer(2)); };
  // Bounds (0 to 3, 0 to 1): row 0 and column 0 are ignored.
  std::vector<double> fromZero(8, 99);
  // With four rows per column and the first index fastest, element (row, column) is at row + 4 *
  // column. Rows 1 to 3 of column 1 are therefore at 5, 6 and 7. The 99s elsewhere would change
  // the curve and its labels if they were read.
  fromZero[5] = 1, fromZero[6] = 0, fromZero[7] = 1;
  // Used with degree 32767, which would need coef(32768, 1), one past the last row. The row
  // expects 6 here, not the 9 that a shorter coef gives with a small degree.
  const Variant largestDegree = arrayArgument({{1, 32767}, {1, 1}}, {});
  // Label texts for values too long to write out. At 1e18 neighbouring doubles are 128 apart, so
  // the headroom of 10 is lost in rounding and all five y labels are equal.
  const std::string x1e308 = tickText(1e308), x15e307 = tickText(1.5e308), y1e18 = tickText(1e18);

  // From 0 to 32766 by 1 makes 32767 points, the most that draw; ending at 32767 makes one more
  // and gives 6. Squaring 1e200 overflows during the sampling, so nothing changes. The ends 1e308
  // and 1.5e308 are each fine, but their sum is beyond the double range, so x labels 0 and 4 are
  // new, 1 to 3 keep the reference 5, 10 and 15, and the y labels are not reached. When a equals
  // b, or when the y span is zero, the renderer fails with 11 after the labels are written and the
  // surface is cleared.
  checkRows(
      kDrawPolynomial,
      {
          {"1 + x squared", standard(), 0, drawn, Row::SurfaceAfter::NewCurve},
          {"numbers as text, all by reference",
           call(byReference(onePlusXSquared()), byReference(Variant::string(u"0")), Variant::string(u"2"),
                Variant::string(u"0.5"), Variant::string(u"2")),
           0, drawn, Row::SurfaceAfter::NewCurve},
          {"coef from 0", call(arrayArgument({{0, 3}, {0, 1}}, fromZero), real(0), real(2), real(0.5), integer(2)), 0,
           drawn, Row::SurfaceAfter::NewCurve},
          {"a negative degree: the constant alone", call(coefficients({4}), real(0), real(1), real(0.5), integer(-3)),
           0, leaves(std::nullopt, Texts{".", ".25", ".5", ".75", "1."}, Texts{"4.", "6.5", "9.", "11.5", "14."}),
           Row::SurfaceAfter::NewCurve},
          {"the most points, 32 767", call(coefficients({1}), real(0), real(32766), real(1), integer(0)), 0,
           leaves(std::nullopt, Texts{".", "8191.5", "16383.", "24574.5", "32766."},
                  Texts{"1.", "3.5", "6.", "8.5", "11."}),
           Row::SurfaceAfter::NewCurve},
          // The sampling fails before anything is written.
          {"coef not an array", call(real(1), real(0), real(2), real(0.5), integer(2)), 13, kUnchanged},
          {"coef Null", call(Variant::null(), real(0), real(2), real(0.5), integer(2)), 13, kUnchanged},
          {"coef a null array", call(Variant::array(nullptr), real(0), real(2), real(0.5), integer(2)), 9, kUnchanged},
          {"coef never allocated",
           call(Variant::array(std::make_shared<platform::DoubleArray>()), real(0), real(2), real(0.5), integer(2)), 9,
           kUnchanged},
          {"coef of one dimension", call(arrayArgument({{1, 3}}, {1, 0, 1}), real(0), real(2), real(0.5), integer(2)),
           9, kUnchanged},
          {"coef of three dimensions",
           call(arrayArgument({{1, 3}, {1, 1}, {1, 1}}, {1, 0, 1}), real(0), real(2), real(0.5), integer(2)), 9,
           kUnchanged},
          {"coef without column 1",
           call(arrayArgument({{1, 3}, {2, 2}}, {1, 0, 1}), real(0), real(2), real(0.5), integer(2)), 9, kUnchanged},
          {"coef shorter than the degree", call(coefficients({1, 0}), real(0), real(2), real(0.5), integer(2)), 9,
           kUnchanged},
          {"a after b", call(onePlusXSquared(), real(1), real(0), real(0.5), integer(2)), 9, kUnchanged},
          {"h zero", call(onePlusXSquared(), real(0), real(2), real(0), integer(2)), 6, kUnchanged},
          {"h negative", call(onePlusXSquared(), real(0), real(2), real(-0.5), integer(2)), 6, kUnchanged},
          {"a NaN", call(onePlusXSquared(), real(kNaN), real(2), real(0.5), integer(2)), 6, kUnchanged},
          {"b infinite", call(onePlusXSquared(), real(0), real(kInfinity), real(0.5), integer(2)), 6, kUnchanged},
          {"h NaN", call(onePlusXSquared(), real(0), real(2), real(kNaN), integer(2)), 6, kUnchanged},
          {"one point too many", call(coefficients({1}), real(0), real(32767), real(1), integer(0)), 6, kUnchanged},
          {"a power that overflows", call(onePlusXSquared(), real(1e200), real(1e200), real(1), integer(2)), 6,
           kUnchanged},
          {"the largest degree", call(largestDegree, real(0), real(0), real(1), integer(32767)), 6, kUnchanged},
          {"a degree beyond 16 bits", call(onePlusXSquared(), real(0), real(2), real(0.5), Variant::longInteger(32768)),
           6, kUnchanged},
          {"a million digits for a",
           call(onePlusXSquared(), Variant::string(std::u16string(1000000, u'9')), real(2), real(0.5), integer(2)), 6,
           kUnchanged},
          {"empty text for b", call(onePlusXSquared(), real(0), Variant::string(u""), real(0.5), integer(2)), 13,
           kUnchanged},
          {"a Null", call(onePlusXSquared(), Variant::null(), real(2), real(0.5), integer(2)), 94, kUnchanged},
          {"h a recordset", call(onePlusXSquared(), real(0), real(2), numbers({{0, 1}}), integer(2)), 13, kUnchanged},
          {"mx Null", call(onePlusXSquared(), real(0), real(2), real(0.5), Variant::null()), 94, kUnchanged},
          // The x labels come first: their sum overflows after labels 0 and 4.
          {"x ends at the top of the double range",
           call(coefficients({1}), real(1e308), real(1.5e308), real(0.3e308), integer(0)), 6,
           leaves(std::nullopt, Texts{x1e308, "5.", "10.", "15.", x15e307}, std::nullopt)},
          // Every label is new when the renderer fails.
          {"a equal to b", call(onePlusXSquared(), real(2), real(2), real(0.5), integer(2)), 11,
           leaves(std::nullopt, Texts(5, "2."), Texts{"5.", "7.5", "10.", "12.5", "15."}, true)},
          {"equal samples too large for the headroom",
           call(coefficients({1e18}), real(0), real(1), real(1), integer(0)), 11,
           leaves(std::nullopt, Texts{".", ".25", ".5", ".75", "1."}, Texts(5, y1e18), true)},
          {"four arguments", {onePlusXSquared(), real(0), real(2), real(0.5)}, 450, kUnchanged},
          {"no argument", {}, 450, kUnchanged},
      });
}

// Draws a table whose row 1 holds x and row 2 holds y, with points counted from column 1. Unlike
// the recordset call it stores x undivided and searches all points for the x extents. The col
// argument must convert to 16 bits, but its value does not affect the drawing.
TEST(DrawingBadInput, DrawLinear) {
  // The points (0, 1), (1, 3) and (2, 2). The y values reach 3, plus 10 gives 13, so the labels
  // from 1 to 13 are 3 apart.
  const auto table = [] { return pointTable({0, 1, 2}, {1, 3, 2}); };
  const auto drawn =
      leaves(Extents{2, 0, 13, 1}, Texts{".", ".5", "1.", "1.5", "2."}, Texts{"1.", "4.", "7.", "10.", "13."});
  // Sized one past the largest 16-bit count. x is set to 0 to 32767 in the loop and y is zero
  // throughout, so the y extents are 0 and 10.
  std::vector<double> xs(32768), zeros(32768, 0.0);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i);
  // Must be built before the vectors are shortened; pointTable copies their values, so the later
  // pop_back does not reach it.
  const Variant tooMany = pointTable(xs, zeros);
  // Both vectors lose their last element together, to stay paired. What remains is 32767 points
  // with x up to 32766, the longest table that still draws.
  xs.pop_back(), zeros.pop_back();
  const Variant most = pointTable(xs, zeros);
  const std::string huge = tickText(1.7e308);

  // The extents are seeded from point 1, y before x, and widened point by point, again y first.
  // With y values 5, 6, NaN, 8 the scan stops at point 3 and leaves x 1 to 2 and y 5 to 6. With an
  // infinite x at point 2, the y of that point, 6, is already stored while x stays at 1. The
  // headroom is added only after a full scan, so these rows show the bare largest y. In the table
  // with rows 2 and 3, the seed 7 is stored for y and x keeps the reference 20 and 0.
  checkRows(kDrawLinear,
            {
                {"three points", {table(), integer(0)}, 0, drawn, Row::SurfaceAfter::NewCurve},
                {"any col draws the same", {table(), integer(-32768)}, 0, drawn, Row::SurfaceAfter::NewCurve},
                {"both by reference",
                 {byReference(table()), byReference(Variant::string(u"7"))},
                 0,
                 drawn,
                 Row::SurfaceAfter::NewCurve},
                {"a table from 0 in both dimensions",
                 {arrayArgument({{0, 3}, {0, 3}}, {9, 9, 9, 9, 9, 0, 1, 9, 9, 1, 3, 9, 9, 2, 2, 9}), integer(0)},
                 0,
                 drawn,
                 Row::SurfaceAfter::NewCurve},
                {"the most points, 32 767",
                 {most, integer(0)},
                 0,
                 leaves(Extents{32766, 0, 10, 0}, Texts{".", "8191.5", "16383.", "24574.5", "32766."},
                        Texts{".", "2.5", "5.", "7.5", "10."}),
                 Row::SurfaceAfter::NewCurve},
                {"col beyond 16 bits", {table(), Variant::longInteger(32768)}, 6, kUnchanged},
                {"col a word", {table(), Variant::string(u"uno")}, 13, kUnchanged},
                {"col Null", {table(), Variant::null()}, 94, kUnchanged},
                {"col an object", {table(), Variant::object(nullptr)}, 13, kUnchanged},
                {"tabla text", {Variant::string(u"0,1"), integer(0)}, 13, kUnchanged},
                {"tabla Null", {Variant::null(), integer(0)}, 13, kUnchanged},
                {"tabla a recordset", {numbers({{0, 1}, {1000, 2}}), integer(0)}, 13, kUnchanged},
                {"tabla a null array", {Variant::array(nullptr), integer(0)}, 9, kUnchanged},
                {"tabla never allocated",
                 {Variant::array(std::make_shared<platform::DoubleArray>()), integer(0)},
                 9,
                 kUnchanged},
                {"tabla of one dimension", {arrayArgument({{1, 4}}, {0, 1, 2, 3}), integer(0)}, 9, kUnchanged},
                {"tabla of three dimensions", {arrayArgument({{1, 2}, {1, 2}, {1, 2}}, {}), integer(0)}, 9, kUnchanged},
                {"tabla without point 1", {arrayArgument({{1, 2}, {5, 9}}, {}), integer(0)}, 9, kUnchanged},
                {"tabla of negative points only", {arrayArgument({{1, 2}, {-9, -5}}, {}), integer(0)}, 9, kUnchanged},
                {"tabla without an x row", {arrayArgument({{1, 1}, {1, 2}}, {}), integer(0)}, 9, kUnchanged},
                // The y extents are seeded before the x row is found missing.
                {"tabla with a y row but no x row",
                 {arrayArgument({{2, 3}, {1, 2}}, {7, 8, 9, 10}), integer(0)},
                 9,
                 leaves(Extents{20, 0, 7, 7}, std::nullopt, std::nullopt)},
                // The seeds are stored as they are; the first comparison meets the NaN.
                {"NaN in point 1",
                 {pointTable({1, 2}, {kNaN, 3}), integer(0)},
                 6,
                 leaves(Extents{1, 1, kNaN, kNaN}, std::nullopt, std::nullopt)},
                {"an infinite y later",
                 {pointTable({0, 1}, {1, kInfinity}), integer(0)},
                 6,
                 leaves(Extents{0, 0, 1, 1}, std::nullopt, std::nullopt)},
                // The scan stops at the first comparison that meets the bad value.
                {"a NaN y later",
                 {pointTable({1, 2, 3, 4}, {5, 6, kNaN, 8}), integer(0)},
                 6,
                 leaves(Extents{2, 1, 6, 5}, std::nullopt, std::nullopt)},
                {"an infinite x later",
                 {pointTable({1, kInfinity, 3}, {5, 6, 7}), integer(0)},
                 6,
                 leaves(Extents{1, 1, 6, 5}, std::nullopt, std::nullopt)},
                // The sum of the x ends overflows at label 2, after labels 0 and 4.
                {"x ends at the top of the double range",
                 {pointTable({1e308, 1.5e308}, {0, 1}), integer(0)},
                 6,
                 leaves(Extents{1.5e308, 1e308, 11, 0}, Texts{tickText(1e308), "5.", "10.", "15.", tickText(1.5e308)},
                        std::nullopt)},
                {"y at the top of the double range",
                 {pointTable({0, 1}, {1.7e308, 1.7e308}), integer(0)},
                 6,
                 leaves(Extents{1, 0, 1.7e308, 1.7e308}, Texts{".", ".25", ".5", ".75", "1."},
                        Texts{huge, "3.75", "7.5", "11.25", huge})},
                {"a single point",
                 {pointTable({4}, {7}), integer(0)},
                 11,
                 leaves(Extents{4, 4, 17, 7}, Texts(5, "4."), Texts{"7.", "9.5", "12.", "14.5", "17."}, true)},
                {"every x equal",
                 {pointTable({4, 4, 4}, {7, 0, 1}), integer(0)},
                 11,
                 leaves(Extents{4, 4, 17, 0}, Texts(5, "4."), Texts{".", "4.25", "8.5", "12.75", "17."}, true)},
                // Scanned in full; the renderer refuses the count before it clears.
                {"more than 32 767 points",
                 {tooMany, integer(0)},
                 6,
                 leaves(Extents{32767, 0, 10, 0}, Texts{".", "8191.75", "16383.5", "24575.25", "32767."},
                        Texts{".", "2.5", "5.", "7.5", "10."})},
                {"one argument", {table()}, 450, kUnchanged},
                {"three arguments", {table(), integer(0), integer(0)}, 450, kUnchanged},
            });
}

}  // namespace
}  // namespace tessil::testing
