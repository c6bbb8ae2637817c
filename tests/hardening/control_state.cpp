// Taking the observable state of a control and running matrix rows against it.
#include "tests/hardening/control_state.h"

#include <deque>

#include "platform/runtime/number_format.h"

namespace tessil::testing {

namespace {

// Turns a live control into a plain value that can be compared, and runs tables of calls against
// freshly drawn controls. checkRows takes a control from drawnControl, records stateOf before and
// after the call, applies the row's change to the first record and compares the two. Pixels enter
// the record as a hash, so surfaceOf and cleared must fold them in the same way from the same
// start value. The builders at the end make arguments and texts for the rows.
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// One FNV-1a step per channel: xor first, then multiply modulo 2^64. The order red, green, blue is
// part of the result.
void hashPixel(uint64_t& hash, platform::Rgb pixel) {
  for (uint8_t byte : {pixel.red, pixel.green, pixel.blue}) hash = (hash ^ byte) * kFnvPrime;
}

Surface surfaceOf(const platform::PictureBox& box) {
  const auto& image = box.image();
  const platform::Rgb background = platform::resolveColor(box.backColor());
  // An image without pixels keeps the start hash and counts as blank, which is also what cleared()
  // gives for a zero size.
  Surface s{image.width(), image.height(), kFnvOffset, true};
  for (const auto& pixel : image.pixels()) {
    hashPixel(s.hash, pixel);
    s.blank = s.blank && pixel == background;
  }
  return s;
}

Texts captionsOf(const platform::LabelArray& labels) {
  Texts texts;
  for (int16_t i = 0; i < labels.count(); ++i) texts.push_back(platform::toUtf8(labels.item(i).caption()));
  return texts;
}

// Must stay declared above the ControlState printer: argument-dependent lookup on a vector of
// strings searches std, not this namespace.
template <typename Value>
std::ostream& operator<<(std::ostream& out, const std::vector<Value>& values) {
  out << '[';
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << values[i];
  return out << ']';
}

// Answers OK at once, so a call that raises a message does not wait for a user.
class QuietMessageBox : public platform::MessageBoxService {
 public:
  int32_t show(std::u16string_view, int32_t, std::u16string_view) override { return platform::kMessageBoxOk; }
};

// Only a RuntimeError becomes a number; another exception passes on to the caller. An empty
// description is recorded as a failure, but the number is still returned.
int32_t errorOfCall(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::RuntimeError& error) {
    EXPECT_FALSE(error.description().empty());
    return error.number();
  }
  return 0;
}

}  // namespace

std::array<double, 4> ControlState::extents() const {
  return {std::bit_cast<double>(extentBits[0]), std::bit_cast<double>(extentBits[1]),
          std::bit_cast<double>(extentBits[2]), std::bit_cast<double>(extentBits[3])};
}

// Equality sees the bits, so 0.0 and -0.0 count as different extents.
void ControlState::setExtents(std::array<double, 4> values) {
  for (std::size_t i = 0; i < 4; ++i) extentBits[i] = std::bit_cast<uint64_t>(values[i]);
}

// Reads graphBack from this record, so a change that also sets the back colour must do that first.
Surface ControlState::cleared() const {
  Surface s{surface.width, surface.height, kFnvOffset, true};
  const platform::Rgb background = platform::resolveColor(graphBack);
  // The product is taken in 64 bits, since two 32-bit sides could overflow.
  for (int64_t i = 0; i < int64_t{s.width} * s.height; ++i) hashPixel(s.hash, background);
  return s;
}

ControlState stateOf(const control::Curvetta& c) {
  ControlState s;
  s.setExtents({c.getMaxX(), c.getMinX(), c.getMaxY(), c.getMinY()});
  s.x = captionsOf(c.ejex());
  s.y = captionsOf(c.ejey());
  s.title = platform::toUtf8(c.titulo().caption());
  for (int16_t i = 0; i < 5; ++i) {
    s.xColors.push_back(c.ejex().item(i).foreColor());
    s.yColors.push_back(c.ejey().item(i).foreColor());
    s.xFontSizes.push_back(c.ejex().item(i).fontSize());
    s.yFontSizes.push_back(c.ejey().item(i).fontSize());
  }
  s.graphBack = c.grafico().backColor();
  s.graphFore = c.grafico().foreColor();
  s.titleColor = c.titulo().foreColor();
  s.titleFontSize = c.titulo().fontSize();
  // Each element adds four numbers. The tick labels alternate x and y, so index 12 is the left of
  // the first x label and index 16 that of the first y label.
  const auto place = [&](const platform::Element& e) {
    s.geometry.insert(s.geometry.end(), {e.left(), e.top(), e.width(), e.height()});
  };
  place(c.cuadroGrafico());
  place(c.grafico());
  place(c.titulo());
  for (int16_t i = 0; i < 5; ++i) {
    place(c.ejex().item(i));
    place(c.ejey().item(i));
  }
  s.surface = surfaceOf(c.grafico());
  return s;
}

std::ostream& operator<<(std::ostream& out, const ControlState& s) {
  const auto e = s.extents();
  out << "extents (maxX, minX, maxY, minY) " << e[0] << ", " << e[1] << ", " << e[2] << ", " << e[3] << "\n  x " << s.x
      << "\n  y " << s.y << "\n  title \"" << (s.title.size() > 40 ? s.title.substr(0, 40) + "..." : s.title) << "\" ("
      << s.title.size() << " bytes), colour " << s.titleColor << ", size " << s.titleFontSize << "\n  x colours "
      << s.xColors << ", sizes " << s.xFontSizes << "\n  y colours " << s.yColors << ", sizes " << s.yFontSizes
      << "\n  surface back " << s.graphBack << ", fore " << s.graphFore << "\n  geometry " << s.geometry << "\n  image "
      << s.surface.width << " x " << s.surface.height << (s.surface.blank ? " blank" : " drawn") << ", hash "
      << s.surface.hash;
  return out;
}

std::unique_ptr<control::Curvetta> drawnControl() {
  // Static because the control is handed a pointer to it and outlives this function.
  static QuietMessageBox messages;
  control::HostServices services;
  services.decimalSeparator = u'.';
  services.messageBox = &messages;
  auto c = std::make_unique<control::Curvetta>(services);
  c->resize(6495, 4710);
  c->show();
  platform::DoubleArray table({{1, 2}, {1, 3}});
  // Column 1 is not assigned and stands for the point (0, 0); row 1 holds x and row 2 holds y.
  table.at({1, 2}) = 10;
  table.at({1, 3}) = 20;
  table.at({2, 2}) = 5;
  table.at({2, 3}) = 2;
  c->drawLinear(table, 0);
  return c;
}

void checkRows(int32_t dispatchId, const std::vector<MatrixRow>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto control = drawnControl();
    // Runs before the first record is taken, so its effects belong to the starting state and not
    // to the call.
    if (row.prepare) row.prepare(*control);
    const ControlState before = stateOf(*control);
    platform::Variant result;
    const int32_t error = errorOfCall([&] { result = control::invokeMember(*control, dispatchId, row.arguments); });
    EXPECT_EQ(error, row.error);
    if (error == 0 && row.returns) {
      EXPECT_EQ(result.type(), platform::VariantType::Double);
      // Bit for bit, so that a NaN returned is a NaN expected.
      if (result.type() == platform::VariantType::Double) {
        EXPECT_EQ(std::bit_cast<uint64_t>(result.asDouble()), std::bit_cast<uint64_t>(*row.returns))
            << result.asDouble() << " returned, " << *row.returns << " expected";
      }
    } else if (error == 0) {
      EXPECT_TRUE(result.isEmpty());
    }
    ControlState expected = before;
    // Called without a null check, so a row must always supply a change; kUnchanged serves for
    // none.
    row.change(expected);
    const ControlState after = stateOf(*control);
    // The hash of a new curve is not known in advance. The surface must differ from the old one
    // and not be blank; it is then copied into the expectation so that the comparison below covers
    // the rest.
    if (row.surface == MatrixRow::SurfaceAfter::NewCurve) {
      EXPECT_NE(after.surface, before.surface);
      EXPECT_FALSE(after.surface.blank);
      expected.surface = after.surface;
    }
    EXPECT_EQ(after, expected);
    if (row.alsoCheck) row.alsoCheck();
  }
}

platform::Variant arrayArgument(std::vector<platform::ArrayBound> bounds, const std::vector<double>& elements) {
  auto array = std::make_shared<platform::DoubleArray>(std::move(bounds));
  auto storage = array->elements();
  // The first index runs fastest in the storage. Surplus elements are dropped, and places without
  // one keep the array's initial value.
  for (std::size_t i = 0; i < elements.size() && i < storage.size(); ++i) storage[i] = elements[i];
  return platform::Variant::array(std::move(array));
}

platform::Variant pointTable(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<double> elements;
  // ys must be at least as long as xs. Points (0, 5) and (1, 6) are laid out as 0, 5, 1, 6.
  for (std::size_t i = 0; i < xs.size(); ++i) {
    elements.push_back(xs[i]);
    elements.push_back(ys[i]);
  }
  return arrayArgument({{1, 2}, {1, static_cast<int32_t>(xs.size())}}, elements);
}

platform::Variant byReference(platform::Variant value) {
  // A deque keeps references to its elements valid when more are pushed; a vector could move them
  // and leave earlier arguments dangling.
  static std::deque<platform::Variant> targets;
  targets.push_back(std::move(value));
  return platform::Variant::reference(targets.back());
}

std::string tickText(double value) { return platform::toUtf8(platform::formatTickNumber(value, u'.')); }

}  // namespace tessil::testing
