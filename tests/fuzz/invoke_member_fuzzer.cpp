// Calls the control's members by identifier with variants made from the input: any identifier,
// any argument count, any variant type plain or by reference, arrays of any shape, odd numbers,
// null and foreign objects, recordsets with odd values. Every call returns what its member
// returns or raises an error the runtime knows; members that only read leave the control as it
// was, and after any sequence of calls the control still draws.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "platform/recordsets/memory_recordset.h"
#include "platform/runtime/runtime_error.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tessil/curvetta.h"

namespace {

namespace platform = tessil::platform;
namespace control = tessil::control;
using platform::Variant;

const tessil::fuzzing::Sandbox* sandbox = nullptr;

constexpr int kMaxCalls = 8;
constexpr int kMaxArguments = 7;
// Arrays stay small, except point tables long enough to reach the 16-bit point counter; a
// shape beyond this is made only when the runtime refuses it before allocating anything.
constexpr int64_t kMaxElements = int64_t{1} << 17;
constexpr int64_t kRuntimeArrayLimit = int64_t{1} << 27;
constexpr std::size_t kMaxRecords = 32770;

class QuietMessageBox : public platform::MessageBoxService {
 public:
  int32_t show(std::u16string_view, int32_t, std::u16string_view) override { return platform::kMessageBoxOk; }
};

// An object of the host's that is not a recordset.
class ForeignObject : public platform::Object {};

class VariantMaker {
 public:
  explicit VariantMaker(FuzzedDataProvider& in) : in_(in) {}

  double number() {
    static constexpr double kSpecial[] = {0.0,
                                          -0.0,
                                          1.0,
                                          -1.0,
                                          0.5,
                                          0.1,
                                          10.0,
                                          1000.0,
                                          32767.0,
                                          32767.5,
                                          32768.0,
                                          -32768.0,
                                          -32768.5,
                                          2147483647.0,
                                          2147483648.0,
                                          -2147483649.0,
                                          1e17,
                                          -1e17,
                                          1e300,
                                          -1e300,
                                          std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::lowest(),
                                          std::numeric_limits<double>::min(),
                                          std::numeric_limits<double>::denorm_min(),
                                          std::numeric_limits<double>::epsilon(),
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          static_cast<double>(std::numeric_limits<float>::max()),
                                          3.4028235677973366e38};
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0:
        return in_.PickValueInArray(kSpecial);
      case 1:
        return in_.ConsumeIntegralInRange<int32_t>(-40000, 40000);
      case 2:
        return in_.ConsumeIntegralInRange<int32_t>(-100, 100) / 8.0;
      default: {
        double raw = 0;
        const auto bytes = in_.ConsumeBytes<uint8_t>(sizeof raw);
        if (!bytes.empty()) std::memcpy(&raw, bytes.data(), bytes.size());
        return raw;
      }
    }
  }

  // Long texts only as arguments: a field's value is copied into every record of the pattern.
  std::u16string text(int depth) {
    const std::string sandboxPath = sandbox->path().string();
    switch (in_.ConsumeIntegralInRange(0, 9)) {
      case 0:
        return u"";
      case 1:
        return u"/dev/null";
      case 2:
        return u"/dev/full";
      case 3:
        return ascii(sandboxPath);
      case 4:
        return ascii(sandboxPath + "/missing/graph.bmp");
      case 5:
        return ascii(sandboxPath + "/" + std::string(300, 'n'));
      case 6:
        return ascii(sandboxPath + "/graph.bmp");
      case 7: {
        // A long text: a title far wider than the control, a path beyond any name.
        const std::size_t longest = depth == 0 ? 200000 : 16;
        return std::u16string(in_.ConsumeIntegralInRange<std::size_t>(1, longest), u'W');
      }
      default: {
        // Any UTF-16 units, unpaired surrogates included; no folder separators, so a name
        // saved to stays in the sandbox, which is the working folder.
        std::u16string units;
        const std::size_t length = in_.ConsumeIntegralInRange<std::size_t>(0, 40);
        for (std::size_t i = 0; i < length && in_.remaining_bytes() > 0; ++i) {
          auto unit = in_.ConsumeIntegral<char16_t>();
          if (unit == u'/') unit = u'_';
          units.push_back(unit);
        }
        return units;
      }
    }
  }

  Variant::ArrayRef array() {
    const int dimensions = in_.ConsumeIntegralInRange(-1, 6);
    if (dimensions < 0) return nullptr;
    std::vector<platform::ArrayBound> bounds;
    int64_t elements = 1;
    bool refused = false;
    for (int d = 0; d < dimensions; ++d) {
      static constexpr int32_t kLower[] = {1, 1, 1, 0, 2, 3, -1, -32768, 32767, 2147483647, -2147483647 - 1};
      const int32_t lower = in_.ConsumeBool() ? in_.PickValueInArray(kLower) : in_.ConsumeIntegral<int32_t>();
      // Mostly short dimensions; now and then one that ends below its start, one long
      // enough to reach the 16-bit point counter (slow to draw) or one beyond any allocation.
      int64_t extent = 0;
      switch (in_.ConsumeIntegralInRange(0, 31)) {
        case 0:
        case 1:
          extent = 0;
          break;
        case 2:
          extent = in_.PickValueInArray({int64_t{32766}, int64_t{32767}, int64_t{32768}, int64_t{40000}});
          break;
        case 3:
        case 4:
          extent = int64_t{1} << in_.ConsumeIntegralInRange(28, 31);
          break;
        default:
          extent = in_.ConsumeIntegralInRange<int64_t>(1, 6);
          break;
      }
      const int64_t upper = std::min<int64_t>(lower + extent - 1, std::numeric_limits<int32_t>::max());
      extent = upper - lower + 1;
      if (extent <= 0)
        refused = true;
      else if (elements <= kRuntimeArrayLimit)
        elements *= extent;
      bounds.push_back({lower, static_cast<int32_t>(upper)});
    }
    if (dimensions == 0) return std::make_shared<platform::DoubleArray>();
    // Shapes between the two limits would be allocated in full: they are made small.
    if (!refused && elements > kMaxElements && elements <= kRuntimeArrayLimit)
      for (auto& bound : bounds) bound.upper = bound.lower;
    try {
      auto made = std::make_shared<platform::DoubleArray>(std::move(bounds));
      // A few values from the input, repeated over the whole array.
      std::vector<double> pattern(in_.ConsumeIntegralInRange<std::size_t>(1, 8));
      for (auto& value : pattern) value = number();
      auto elementsOf = made->elements();
      for (std::size_t i = 0; i < elementsOf.size(); ++i) elementsOf[i] = pattern[i % pattern.size()];
      return made;
    } catch (const platform::RuntimeError& error) {
      // What the runtime refuses to make: a dimension ending below its start, or beyond memory.
      const auto n = error.number();
      if (n != static_cast<int32_t>(platform::ErrorNumber::SubscriptOutOfRange) &&
          n != static_cast<int32_t>(platform::ErrorNumber::OutOfMemory))
        __builtin_trap();
      return std::make_shared<platform::DoubleArray>();
    }
  }

  platform::ObjectRef object(int depth) {
    switch (in_.ConsumeIntegralInRange(0, 5)) {
      case 0:
        return nullptr;
      case 1:
        return std::make_shared<ForeignObject>();
      case 2:
        return std::make_shared<platform::BinaryValue>(in_.ConsumeBytes<uint8_t>(4));
      default:
        return recordset(depth);
    }
  }

  platform::ObjectRef recordset(int depth) {
    const auto fields = in_.ConsumeIntegralInRange<int16_t>(0, 4);
    std::size_t count = in_.ConsumeIntegralInRange<std::size_t>(0, 12);
    // Now and then enough records to reach the 16-bit record count, which is slow to draw.
    if (in_.ConsumeIntegralInRange(0, 63) == 0) count = in_.PickValueInArray({32766, 32767, 32768, 32770});
    // A few rows from the input, repeated up to the count.
    std::vector<platform::MemoryRecordset::Row> pattern(in_.ConsumeIntegralInRange<std::size_t>(1, 4));
    for (auto& row : pattern) {
      row.resize(static_cast<std::size_t>(fields));
      for (auto& value : row) value = argument(depth + 1);
    }
    std::vector<platform::MemoryRecordset::Row> rows;
    rows.reserve(std::min(count, kMaxRecords));
    for (std::size_t i = 0; i < count; ++i) rows.push_back(pattern[i % pattern.size()]);
    return std::make_shared<platform::MemoryRecordset>(fields, std::move(rows));
  }

  Variant value(int depth) {
    switch (in_.ConsumeIntegralInRange(0, 10)) {
      case 0:
        return Variant();
      case 1:
        return Variant::null();
      case 2:
        return Variant::integer(in_.ConsumeIntegral<int16_t>());
      case 3:
        return Variant::longInteger(in_.ConsumeIntegral<int32_t>());
      case 4:
        return Variant::single(static_cast<float>(number()));
      case 5:
        return Variant::boolean(in_.ConsumeBool());
      case 6:
        return Variant::string(text(depth));
      case 7:
        return Variant::object(depth < 2 ? object(depth) : nullptr);
      case 8:
        return Variant::array(array());
      default:
        return Variant::real(number());
    }
  }

  /// A value, or a reference to one (the form a host passes parameters in).
  Variant argument(int depth = 0) {
    if (!in_.ConsumeBool()) return value(depth);
    targets_.push_back(value(depth));
    return Variant::reference(targets_.back());
  }

 private:
  static std::u16string ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

  FuzzedDataProvider& in_;
  // What references point at; a deque never moves what it holds.
  std::deque<Variant> targets_;
};

struct Observed {
  double extents[4];
  std::vector<std::u16string> captions;
  std::vector<platform::Rgb> pixels;

  // The pixels are copied only where they are compared: copying them is most of a run's time.
  Observed(const control::Curvetta& c, bool withPixels) : extents{c.getMaxX(), c.getMinX(), c.getMaxY(), c.getMinY()} {
    if (withPixels) pixels = c.grafico().image().pixels();
    for (int16_t i = 0; i < 5; ++i) {
      captions.push_back(c.ejex().item(i).caption());
      captions.push_back(c.ejey().item(i).caption());
    }
    captions.push_back(c.titulo().caption());
  }
  bool sameExtents(const Observed& other) const { return std::memcmp(extents, other.extents, sizeof extents) == 0; }
  bool operator==(const Observed& other) const {
    return sameExtents(other) && captions == other.captions && pixels == other.pixels;
  }
};

bool knownError(const platform::RuntimeError& error) {
  static const std::string kUnknown = platform::describeError(-1);
  return !error.description().empty() && platform::describeError(error.number()) != kUnknown;
}

void sizeControl(FuzzedDataProvider& in, control::Curvetta& curvetta) {
  float width = 6495, height = 4710;
  bool refused = false;
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      break;
    case 1:
      // Up to the design size: larger pictures only make each run slower.
      width = in.ConsumeFloatingPointInRange<float>(0, 6495);
      height = in.ConsumeFloatingPointInRange<float>(0, 4710);
      break;
    case 2:
      width = 0, height = 0;
      break;
    default: {
      // Sizes the control cannot take: a surface side or a pixel count beyond any bitmap,
      // a negative or non-finite length.
      static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
      static constexpr float kInfinity = std::numeric_limits<float>::infinity();
      static constexpr float kRefused[][2] = {{1e9f, 1e9f}, {6e5f, 4710}, {4e5f, 4e5f},
                                              {-1, 4710},   {kNaN, 4710}, {6495, kInfinity}};
      const auto& size = kRefused[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kRefused) - 1)];
      width = size[0];
      height = size[1];
      refused = true;
    }
  }
  try {
    curvetta.resize(width, height);
    curvetta.show();
    if (refused) __builtin_trap();
  } catch (const platform::RuntimeError& error) {
    const auto n = error.number();
    if (refused && n != static_cast<int32_t>(platform::ErrorNumber::OutOfMemory) &&
        n != static_cast<int32_t>(platform::ErrorNumber::InvalidPropertyValue))
      __builtin_trap();
    if (!knownError(error)) __builtin_trap();
  }
}

int32_t memberIdentifier(FuzzedDataProvider& in) {
  const auto& table = control::memberTable();
  if (in.ConsumeIntegralInRange(0, 7) == 0) return in.ConsumeIntegral<int32_t>();
  return table[in.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)].dispatchId;
}

// A member of the chart of several series (_Curvetta2), and one of its queries.
bool ofTheChart(const control::Member* member) { return member != nullptr && member->interfaceName == "_Curvetta2"; }
bool chartQuery(const control::Member* member) { return ofTheChart(member) && member->name.starts_with("get"); }

bool onlyReads(const control::Member* member) {
  return member != nullptr &&
         (member->result == control::ResultType::Double || member->name == "saveGraph" || chartQuery(member));
}

// The chart's members that draw (adding a series, a setting drawn anew) store the extents too.
bool writesExtents(const control::Member* member) {
  return member != nullptr && (member->name == "drawLinear" || member->name == "drawFromRecordset" ||
                               (ofTheChart(member) && !chartQuery(member)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const tessil::fuzzing::Sandbox folder;
  sandbox = &folder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  QuietMessageBox messages;
  control::HostServices services;
  services.messageBox = &messages;
  services.decimalSeparator = in.ConsumeBool() ? u'.' : u',';
  control::Curvetta curvetta(services);
  sizeControl(in, curvetta);

  VariantMaker maker(in);
  const int calls = in.ConsumeIntegralInRange(1, kMaxCalls);
  for (int call = 0; call < calls && in.remaining_bytes() > 0; ++call) {
    const int32_t id = memberIdentifier(in);
    const control::Member* member = control::findMember(id);
    int count = member ? static_cast<int>(member->parameters.size()) : 1;
    if (in.ConsumeIntegralInRange(0, 7) == 0) count = in.ConsumeIntegralInRange(0, kMaxArguments);
    std::vector<Variant> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(maker.argument());

    const Observed before(curvetta, onlyReads(member));
    try {
      const Variant result = control::invokeMember(curvetta, id, arguments);
      if (member == nullptr || arguments.size() != member->parameters.size()) __builtin_trap();
      const bool isDouble = result.type() == platform::VariantType::Double;
      if ((member->result == control::ResultType::Double) != isDouble) __builtin_trap();
      // The chart's queries answer with a number, a flag or a text; every other member with Empty.
      if (!isDouble && !result.isEmpty() && !chartQuery(member)) __builtin_trap();
    } catch (const platform::RuntimeError& error) {
      if (!knownError(error)) __builtin_trap();
    }
    const Observed after(curvetta, onlyReads(member));
    if (onlyReads(member) && !(after == before)) __builtin_trap();
    if (!writesExtents(member) && !after.sameExtents(before)) __builtin_trap();
  }

  // Whatever came before, once the chart's settings are as created again the control draws
  // a plain table as specified and reports its extents. The series go first, so no setting
  // below has anything to draw anew.
  curvetta.clearSeries();
  curvetta.setTickStyle(0);
  curvetta.setXScale(0);
  curvetta.setYScale(0);
  curvetta.setXAxisKind(0);
  curvetta.setYHeadroom(10);
  curvetta.setGaps(0);
  curvetta.setShowGrid(0);
  curvetta.autoView();
  auto table = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{1, 2}, {1, 2}});
  table->at({1, 2}) = 1;
  table->at({2, 2}) = 1;
  const Variant drawArguments[] = {Variant::array(table), Variant::integer(0)};
  control::invokeMember(curvetta, tessil::dispid::kDrawLinear, drawArguments);
  if (curvetta.getMaxX() != 1 || curvetta.getMaxY() != 11) __builtin_trap();
  sandbox->clear();
  return 0;
}
