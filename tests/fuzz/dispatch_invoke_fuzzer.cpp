// Any call through the control's dispatch, dual and hosting interfaces, made as a client of
// the library makes it: members, flags, argument counts and C-layout values of every kind.
// Every call must end in a status (with its exception information where one is due), and
// every reference the control was given must come back when the input is done.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control/curvetta_elements.h"
#include "control/member_table.h"
#include "platform/component/interface_ptr.h"
#include "platform/component/object_dispatch.h"
#include "platform/recordsets/memory_recordset.h"
#include "tessil/component/class_factory.h"
#include "tessil/component/control_hosting.h"
#include "tessil/component/error_source.h"
#include "tessil/component/type_info.h"
#include "tessil/component/variant_value.h"
#include "tessil/curvetta.h"
#include "tests/fuzz/fuzz_property.h"

using namespace tessil::platform;
namespace tag = variant_tag;

// Turns each input into a series of calls on one or two controls made by the library's class
// factory. LLVMFuzzerInitialize makes a private folder and points the registry into it;
// LLVMFuzzerTestOneInput enters that folder and hands the bytes to runInput, which fills an Arena
// with values and objects and then takes up to 48 steps through invoke, the dual members, name
// lookup, hosting and the factory. The steps check the statuses and out-parameters they get back.
// The static foreign and site objects count references, so their balance is checked only once
// runInput has returned and the arena, controls and factory are gone.
extern "C" Status DllGetClassObject(const Guid* classId, const Guid* interfaceId, void** object);
extern "C" Status DllCanUnloadNow();

namespace {

using tessil::fuzzing::fail;
using tessil::fuzzing::require;

// The folder the fuzzer works in; every path a saved picture may take lies inside it.
std::string& sandbox() {
  // Built on first use, in LLVMFuzzerInitialize, before the exit handler is registered. Static
  // objects and exit handlers are undone in reverse order, so the string still exists when that
  // handler removes the folder.
  static std::string folder;
  return folder;
}

// An automation object of another runtime: a dispatch pointer with no platform object
// behind it. Its count must be back at zero after every input.
class ForeignObject final : public Dispatch {
 public:
  Status queryInterface(const Guid& id, void** out) noexcept override {
    if (out == nullptr) return status::kPointer;
    // The comma clears *out before the status is returned, so a refused caller is left with null
    // and not a stale pointer.
    if (id != Unknown::kId && id != Dispatch::kId) return *out = nullptr, status::kNoInterface;
    *out = static_cast<Dispatch*>(this);
    addRef();
    return status::kOk;
  }
  // Counting is all that happens here: the object is static, so release does not delete it at
  // zero. The signed 64-bit count goes negative on one release too many, which the check after the
  // input sees as well as a reference left over.
  uint32_t addRef() noexcept override { return static_cast<uint32_t>(++references); }
  uint32_t release() noexcept override { return static_cast<uint32_t>(--references); }
  // No type information is offered, which agrees with getTypeInfo refusing whatever index it is
  // asked for.
  Status getTypeInfoCount(uint32_t* count) noexcept override {
    if (count != nullptr) *count = 0;
    return status::kOk;
  }
  Status getTypeInfo(uint32_t, uint32_t, TypeInfo** info) noexcept override {
    if (info != nullptr) *info = nullptr;
    return status::kBadIndex;
  }
  Status getIdsOfNames(const Guid&, const char16_t* const*, uint32_t, uint32_t, DispatchId*) noexcept override {
    return status::kUnknownName;
  }
  // Refuses every member and leaves the out-parameters untouched, so a control that tries to read
  // this object as a recordset has to cope with failure from the first call.
  Status invoke(DispatchId, const Guid&, uint32_t, uint16_t, DispatchParameters*, VariantValue*, ExceptionInfo*,
                uint32_t*) noexcept override {
    return status::kMemberNotFound;
  }

  int64_t references = 0;
};

// The host's site, which the control keeps a reference to while installed.
class QuietSite final : public ControlSite {
 public:
  // Follows the same rule as ForeignObject: a granted interface is counted, a refused one leaves
  // *out null.
  Status queryInterface(const Guid& id, void** out) noexcept override {
    if (out == nullptr) return status::kPointer;
    if (id != Unknown::kId && id != ControlSite::kId) return *out = nullptr, status::kNoInterface;
    *out = static_cast<ControlSite*>(this);
    addRef();
    return status::kOk;
  }
  uint32_t addRef() noexcept override { return static_cast<uint32_t>(++references); }
  uint32_t release() noexcept override { return static_cast<uint32_t>(--references); }
  int32_t showMessage(const char16_t*, int32_t, const char16_t*) noexcept override { return 1; }
  void surfaceCleared() noexcept override {}
  void lineDrawn(float, float, float, float) noexcept override {}
  void surfaceRefreshed(int32_t, int32_t, int32_t, int32_t) noexcept override {}

  int64_t references = 0;
};

// Both stand at namespace scope so that their counts can still be read after runInput has
// destroyed everything that referred to them.
ForeignObject foreign;
QuietSite site;

// A platform object that is not a recordset.
class PlainObject final : public Object {};

// Runs parallel to kParameterCounts, so an entry added or moved here must be added or moved there
// too. For example, kDrawPolynomial is entry 9 and its count of 5 is also entry 9.
constexpr DispatchId kMembers[] = {
    tessil::dispid::kSetGraphBackColor, tessil::dispid::kSetGraphForeColor, tessil::dispid::kSetXAxeColor,
    tessil::dispid::kSetYAxeColor,      tessil::dispid::kSetAxesFontSize,   tessil::dispid::kSetTitle,
    tessil::dispid::kSetTitleForecolor, tessil::dispid::kSetTitleFontSize,  tessil::dispid::kDrawFromRecordset,
    tessil::dispid::kDrawPolynomial,    tessil::dispid::kDrawLinear,        tessil::dispid::kGetMaxX,
    tessil::dispid::kGetMaxY,           tessil::dispid::kGetMinX,           tessil::dispid::kGetMinY,
    tessil::dispid::kSaveGraph};
constexpr uint32_t kParameterCounts[] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 5, 2, 0, 0, 0, 0, 1};
constexpr DispatchId kSaveGraph = tessil::dispid::kSaveGraph;

// Values at and just past the limits where a conversion changes its answer: both zeros, the ends
// of 16-bit and 32-bit integers with halves beyond them, the largest and smallest doubles,
// infinities and NaNs. The last literal is 2^53 + 1, which a double cannot hold, so it is stored
// as 9007199254740992.
constexpr double kDoubles[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.5,
                               2.5,
                               -2.5,
                               32767.0,
                               32767.5,
                               -32768.0,
                               -32768.5,
                               32768.0,
                               2147483647.0,
                               2147483647.5,
                               -2147483648.5,
                               4294967296.0,
                               16777215.0,
                               1e10,
                               1e300,
                               -1e300,
                               DBL_MAX,
                               -DBL_MAX,
                               DBL_MIN,
                               DBL_TRUE_MIN,
                               -DBL_TRUE_MIN,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::signaling_NaN(),
                               1e-300,
                               9007199254740993.0};

// Number spellings around the 16-bit and double ranges, words, odd characters and file names. The
// same texts serve as titles, as numbers to convert and as paths; only when paths is set do they
// pass through confined.
constexpr const char16_t* kTexts[] = {u"",
                                      u"12",
                                      u" 12 ",
                                      u"-32768",
                                      u"32768",
                                      u"1e309",
                                      u"-1e309",
                                      u"&H7FFF",
                                      u"&HFFFF",
                                      u"NaN",
                                      u"inf",
                                      u"True",
                                      u"False",
                                      u"3,5",
                                      u"3.5",
                                      u"0x10",
                                      u"1E+308",
                                      u"4.9E-324",
                                      u"16777215",
                                      u"255",
                                      u"-0",
                                      u"\uFFFF",
                                      u"\u00E9",
                                      u"graph.bmp",
                                      u"sub/graph.bmp",
                                      u"missing/graph.bmp",
                                      u".",
                                      u"/dev/full"};

// Everything one input allocates, given back when it is done.
class Arena {
 public:
  // Keeps a reference to the provider and draws from it as values are made, so the provider must
  // outlive the arena.
  explicit Arena(FuzzedDataProvider& data) : data_(data) {}
  // A copy would hold the same texts and arrays and free them a second time.
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  // This body runs before the members are destroyed, so texts and arrays are freed while
  // dispatches and unknowns still keep the controls alive. A control therefore must not go on
  // using an argument it was only lent for a call.
  ~Arena() {
    for (Text text : texts_) freeText(text);
    for (ArrayValue* array : arrays_) destroyArray(array);
  }

  FuzzedDataProvider& data() { return data_; }

  // Whether texts made now may become file names, and so must stay inside the sandbox.
  bool paths = false;

  // Objects that may be passed as arguments. These lists hold the references; dispatch and unknown
  // hand out bare pointers that are good only while the arena lives.
  std::vector<InterfacePtr<Dispatch>> dispatches;
  std::vector<InterfacePtr<Unknown>> unknowns;
  // The input's real recordset. It is also put in dispatches, but has its own member so that typed
  // can favour it over the other objects.
  InterfacePtr<Dispatch> records;

  double number() {
    // Infinities and NaNs come only from the table, because ConsumeFloatingPoint draws between the
    // lowest and the highest finite value.
    if (data_.ConsumeBool()) return data_.PickValueInArray(kDoubles);
    return data_.ConsumeFloatingPoint<double>();
  }

  float single() {
    switch (data_.ConsumeIntegralInRange(0, 2)) {
      case 0:
        return static_cast<float>(data_.PickValueInArray(kDoubles));
      case 1:
        return data_.ConsumeFloatingPoint<float>();
      default:
        // A float drawn from the full range is hardly ever of ordinary size, so this choice gives
        // whole numbers from -20000 to 20000.
        return static_cast<float>(data_.ConsumeIntegralInRange(-20000, 20000));
    }
  }

  std::u16string units() {
    std::u16string text;
    switch (data_.ConsumeIntegralInRange(0, 3)) {
      case 0:
        text = data_.PickValueInArray(kTexts);
        // Unpaired surrogates, which no string literal may hold.
        if (data_.ConsumeIntegralInRange(0, 7) == 0) text.insert(text.begin(), data_.ConsumeBool() ? 0xD800 : 0xDC00);
        break;
      case 1: {
        const auto length = data_.ConsumeIntegralInRange<std::size_t>(0, 64);
        // Stopping when the bytes run out keeps the text from being padded with zero units, which
        // is what the provider returns once it is empty.
        for (std::size_t i = 0; i < length && data_.remaining_bytes() > 0; ++i)
          text.push_back(data_.ConsumeIntegral<char16_t>());
        break;
      }
      case 2: {
        const std::string bytes = data_.ConsumeRandomLengthString(256);
        // Widens each byte to one unit and does no decoding. Where char is signed, byte 0xE9
        // becomes unit 0xFFE9, while plain ASCII stays as it is.
        text.assign(bytes.begin(), bytes.end());
        break;
      }
      default:
        // One unit repeated up to 131072 times gives a very long text at the cost of a few input
        // bytes.
        text.assign(data_.ConsumeIntegralInRange<std::size_t>(0, 1 << 17), data_.ConsumeIntegral<char16_t>());
    }
    // Confinement comes last, so it sees the finished text whichever way that was made.
    return paths ? confined(std::move(text)) : text;
  }

  Text text() {
    // The this-> is needed because the local variable hides the method of the same name.
    const std::u16string units = this->units();
    Text made = allocText(units);
    // The arena owns the text from here on. Callers, slots and arguments only borrow the pointer
    // and must not free it.
    texts_.push_back(made);
    return made;
  }

  ArrayValue* array() {
    // One array in sixteen is null. Once the input is used up this is the only outcome, since
    // ConsumeIntegralInRange then returns its lower bound.
    if (data_.ConsumeIntegralInRange(0, 15) == 0) return nullptr;
    uint16_t count = 0;
    // Small dimension counts get a case each because the usual arrays have them; the last two
    // cases reach 64 and 1023 dimensions.
    switch (data_.ConsumeIntegralInRange(0, 5)) {
      case 0:
        count = 0;
        break;
      case 1:
        count = 1;
        break;
      case 2:
        count = 2;
        break;
      case 3:
        count = data_.ConsumeIntegralInRange<uint16_t>(3, 8);
        break;
      case 4:
        count = data_.ConsumeIntegralInRange<uint16_t>(9, 64);
        break;
      default:
        count = data_.ConsumeIntegral<uint16_t>() % 1024;
    }
    // A dimension of no elements lets the others take any extent without any memory.
    const bool empty = count != 0 && data_.ConsumeIntegralInRange(0, 7) == 0;
    constexpr std::size_t kMaxElements = 1 << 16;
    std::vector<ArrayDimension> dimensions(count);
    std::size_t elements = 1;
    for (ArrayDimension& dimension : dimensions) {
      switch (data_.ConsumeIntegralInRange(0, 4)) {
        case 0:
          dimension.lowerBound = 0;
          break;
        case 1:
          dimension.lowerBound = 1;
          break;
        case 2:
          // Bounds at the ends of the 32-bit range, where adding an extent to the lower bound no
          // longer fits in 32 bits.
          dimension.lowerBound = data_.PickValueInArray({INT32_MIN, INT32_MAX, -1, INT32_MAX - 1, INT32_MIN + 1});
          break;
        default:
          dimension.lowerBound = data_.ConsumeIntegral<int32_t>();
      }
      dimension.elementCount =
          data_.ConsumeBool() ? data_.ConsumeIntegralInRange<uint32_t>(0, 12) : data_.ConsumeIntegral<uint32_t>();
      // Keeps the product of the extents within 65536. Four dimensions of 12 make 20736; a fifth
      // of 12 would make 248832, so it is cut to 1. An extent of zero is let through and brings
      // the product to 0, after which later extents pass uncut because nothing is stored.
      if (!empty && dimension.elementCount != 0 && elements * dimension.elementCount > kMaxElements)
        dimension.elementCount = 1;
      if (!empty) elements *= dimension.elementCount;
    }
    // Sets one dimension to zero after the others have taken any extent they liked. The flag is
    // set only for a nonzero count, so count - 1 does not wrap.
    if (empty) dimensions[data_.ConsumeIntegralInRange<std::size_t>(0, count - 1)].elementCount = 0;
    ArrayValue* made = createDoubleArray(dimensions.data(), count);
    // The product stays within the cap, and it stays at 1 when a dimension is emptied on purpose,
    // so a null array here is reported whatever the extents and bounds were.
    require(made != nullptr || elements > kMaxElements, "an array of bounded size could not be made");
    if (made == nullptr) return nullptr;
    // Recorded before the header is altered below, so the destructor gives the array back in the
    // altered cases too.
    arrays_.push_back(made);
    // Taken while the header is still as createDoubleArray made it. Counting after the changes
    // below could give another total, or read dimensions that are gone.
    const std::size_t total = arrayElementCount(*made);
    auto* values = static_cast<double*>(made->data);
    for (std::size_t i = 0; i < total && data_.remaining_bytes() > 0; ++i) values[i] = number();
    // Headers that do not describe an array of doubles, as another runtime might make them;
    // none of them claims more memory than the array has.
    switch (data_.ConsumeIntegralInRange(0, 15)) {
      case 0:
        made->elementTag = data_.PickValueInArray({tag::kLong, tag::kText, tag::kVariant, tag::kInteger});
        break;
      case 1:
        made->elementSize = data_.ConsumeIntegral<uint32_t>();
        break;
      case 2:
        made->data = nullptr;
        break;
      case 3:
        // With no dimensions there is no list whose absence could matter, so the header is left
        // alone.
        if (count != 0) made->dimensions = nullptr;
        break;
      case 4:
        // The count may only shrink, so a reader that trusts it stays within the dimensions that
        // were allocated.
        made->dimensionCount = data_.ConsumeIntegralInRange<uint16_t>(0, count);
        break;
      case 5:
        made->lockCount = data_.ConsumeIntegral<uint32_t>();
        break;
      default:
        break;
    }
    return made;
  }

  // An array a client drawing a table or a polynomial would pass: one to three dimensions
  // of modest extents and bounds, elements mostly finite.
  ArrayValue* table() {
    // Three picks in five have two dimensions. The extents are at most 40, 6 and 6, so a table
    // holds no more than 1440 elements and needs no cap like the one in array.
    const auto count = static_cast<uint16_t>(data_.PickValueInArray({1, 2, 2, 2, 3}));
    std::vector<ArrayDimension> dimensions(count);
    for (uint16_t d = 0; d < count; ++d)
      dimensions[d] = {data_.ConsumeIntegralInRange<uint32_t>(1, d == 0 ? 40 : 6), data_.ConsumeIntegralInRange(-2, 2)};
    ArrayValue* made = createDoubleArray(dimensions.data(), count);
    require(made != nullptr, "a small array could not be made");
    arrays_.push_back(made);
    auto* values = static_cast<double*>(made->data);
    // Most elements are sixteenths from -250 to 250, which doubles hold exactly; one in sixteen
    // comes from number and may be infinite or NaN. Elements left when the input ends keep what
    // createDoubleArray put there.
    for (std::size_t i = 0; i < arrayElementCount(*made) && data_.remaining_bytes() > 0; ++i)
      values[i] =
          data_.ConsumeIntegralInRange(0, 15) == 0 ? number() : data_.ConsumeIntegralInRange(-4000, 4000) / 16.0;
    return made;
  }

  // A value of the type a parameter declares, by value or by reference, as a well-behaved
  // client passes it.
  VariantValue typed(tessil::control::ParameterType type) {
    using tessil::control::ParameterType;
    // Zeroed first, so the bytes outside the chosen field do not hold leftovers.
    VariantValue v{};
    switch (type) {
      // Half the colors lie in 0 to 0xFFFFFF and the rest anywhere in 32 bits, negative ones
      // included.
      case ParameterType::Color:
        v.tag = tag::kLong;
        v.longInteger =
            data_.ConsumeBool() ? data_.ConsumeIntegralInRange(0, 0xFFFFFF) : data_.ConsumeIntegral<int32_t>();
        break;
      case ParameterType::Integer:
        v.tag = tag::kInteger;
        // The short range from -2 to 40 crosses zero and stays small, so a column or size often
        // has a plausible value; the other half covers all 16 bits.
        v.integer =
            data_.ConsumeBool() ? data_.ConsumeIntegralInRange<int16_t>(-2, 40) : data_.ConsumeIntegral<int16_t>();
        break;
      case ParameterType::Double:
        v.tag = tag::kDouble;
        // Half the values are eighths from -50 to 50; the rest come from number, edge values
        // included.
        v.real = data_.ConsumeBool() ? data_.ConsumeIntegralInRange(-400, 400) / 8.0 : number();
        break;
      case ParameterType::String:
        v.tag = tag::kText;
        v.text = text();
        break;
      case ParameterType::Recordset:
        v.tag = tag::kDispatch;
        // Three in four are the real recordset. The rest may be null, a control, the foreign
        // object or a platform object that holds no records.
        v.dispatch = data_.ConsumeIntegralInRange(0, 3) != 0 ? records.get() : dispatch();
        break;
      case ParameterType::DoubleArray:
        v.tag = tag::kArray | tag::kDouble;
        v.array = table();
        break;
    }
    // One value in three goes by reference: the typed value moves to a slot and the caller gets a
    // variant pointing at it. The control must follow that pointer and find the same type as in
    // the direct case.
    if (data_.ConsumeIntegralInRange(0, 2) != 0) return v;
    Slot& slot = slots_.emplace_back();
    slot.variant = v;
    VariantValue reference{};
    reference.tag = tag::kVariant | tag::kByReference;
    reference.variantReference = &slot.variant;
    return reference;
  }

  Dispatch* dispatch() {
    // Null comes up one time in eight, and whenever the list is still empty. The pointer carries
    // no reference of its own, so a callee that wants to keep it must add one.
    if (dispatches.empty() || data_.ConsumeIntegralInRange(0, 7) == 0) return nullptr;
    return dispatches[data_.ConsumeIntegralInRange<std::size_t>(0, dispatches.size() - 1)].get();
  }

  Unknown* unknown() {
    // Half the time a dispatch pointer is passed as a plain Unknown, so the callee has to query
    // for what it needs.
    if (data_.ConsumeBool() || unknowns.empty()) return dispatch();
    return unknowns[data_.ConsumeIntegralInRange<std::size_t>(0, unknowns.size() - 1)].get();
  }

  // A C-layout value of any type tag, plain or by reference; a reference always points at
  // storage of its type (or is null), as the calling convention requires.
  VariantValue value(int depth = 0) {
    VariantValue v{};
    // One value in three is a reference. Nested variants draw this again, so a chain mostly ends
    // after a link or two.
    const bool byReference = data_.ConsumeIntegralInRange(0, 2) == 0;
    const VariantTag kinds[] = {tag::kEmpty,
                                tag::kNull,
                                tag::kInteger,
                                tag::kLong,
                                tag::kSingle,
                                tag::kDouble,
                                tag::kText,
                                tag::kDispatch,
                                tag::kError,
                                tag::kBoolean,
                                tag::kVariant,
                                tag::kUnknown,
                                tag::kVoid,
                                tag::kArray | tag::kDouble,
                                tag::kArray | tag::kLong,
                                tag::kArray | tag::kVariant,
                                0x0FFF,
                                0x1005,
                                0x8005};
    VariantTag kind = data_.PickValueInArray(kinds);
    // Half of the by-value variant tags are replaced by a drawn tag with bit 0x4000 cleared. This
    // happens before the switch, so a drawn tag that equals a known one still gets storage of its
    // kind: kText gets a text pointer and not a random word.
    if (kind == tag::kVariant && !byReference && data_.ConsumeBool()) kind = data_.ConsumeIntegral<uint16_t>() & 0xBFFF;
    if (!byReference) {
      v.tag = kind;
      switch (kind) {
        case tag::kInteger:
          v.integer = data_.ConsumeIntegral<int16_t>();
          break;
        case tag::kLong:
          v.longInteger = data_.ConsumeIntegral<int32_t>();
          break;
        case tag::kSingle:
          v.single = single();
          break;
        case tag::kDouble:
          v.real = number();
          break;
        case tag::kText:
          // A null text pointer is passed one time in ten, distinct from the empty text that
          // kTexts supplies.
          v.text = data_.ConsumeIntegralInRange(0, 9) == 0 ? nullptr : text();
          break;
        case tag::kDispatch:
          v.dispatch = dispatch();
          break;
        case tag::kUnknown:
          v.unknown = unknown();
          break;
        case tag::kError:
          v.error = data_.ConsumeIntegral<int32_t>();
          break;
        case tag::kBoolean:
          // The other half holds any 16-bit value, so code that compares with kVariantTrue and
          // code that tests for nonzero can differ on it.
          v.boolean = data_.ConsumeBool() ? data_.PickValueInArray({kVariantTrue, kVariantFalse})
                                          : data_.ConsumeIntegral<int16_t>();
          break;
        case tag::kArray | tag::kDouble:
          v.array = array();
          break;
        default:
          // Tags without a value the control reads: what the other word holds does not matter.
          v.longInteger = data_.ConsumeIntegral<int32_t>();
      }
      return v;
    }
    v.tag = static_cast<VariantTag>(kind | tag::kByReference);
    // One reference in twelve is null. No slot is taken for it, and the tag still says what it
    // would have pointed at.
    if (data_.ConsumeIntegralInRange(0, 11) == 0) {
      v.variantReference = nullptr;
      return v;
    }
    // The slot lives until the arena goes, so the pointer stored in v stays good after this method
    // returns and throughout the call it is passed to.
    Slot& slot = slots_.emplace_back();
    switch (kind) {
      case tag::kInteger:
        slot.integer = data_.ConsumeIntegral<int16_t>();
        v.integerReference = &slot.integer;
        break;
      case tag::kLong:
        slot.longInteger = data_.ConsumeIntegral<int32_t>();
        v.longReference = &slot.longInteger;
        break;
      case tag::kSingle:
        slot.single = single();
        v.singleReference = &slot.single;
        break;
      case tag::kDouble:
        slot.real = number();
        v.realReference = &slot.real;
        break;
      case tag::kBoolean:
        // The boolean shares the integer field of the slot, since both are 16 bits wide.
        slot.integer = data_.ConsumeIntegral<int16_t>();
        v.booleanReference = &slot.integer;
        break;
      case tag::kText:
        slot.text = data_.ConsumeIntegralInRange(0, 9) == 0 ? nullptr : text();
        v.textReference = &slot.text;
        break;
      case tag::kDispatch:
        slot.dispatch = dispatch();
        v.dispatchReference = &slot.dispatch;
        break;
      case tag::kUnknown:
        slot.unknown = unknown();
        v.unknownReference = &slot.unknown;
        break;
      case tag::kArray | tag::kDouble:
        slot.array = array();
        v.arrayReference = &slot.array;
        break;
      // The nested call may add slots while this one is still being filled. A deque keeps
      // references to its elements when it grows at the end; with a vector, the assignment could
      // write to memory already given back.
      case tag::kVariant:
        // A variant that may itself be a reference, to a variant too: chains end at depth 4.
        slot.variant = depth < 4 ? value(depth + 1) : VariantValue{};
        v.variantReference = &slot.variant;
        break;
      default:
        // A reference of a tag the control does not read still points at storage.
        v.variantReference = &slot.variant;
    }
    return v;
  }

 private:
  // What a reference points at; a deque keeps each one where it was made.
  union Slot {
    // The union owns nothing. Texts and arrays belong to texts_ and arrays_, and interfaces to the
    // reference lists, so slots are dropped without any release.
    int16_t integer;
    int32_t longInteger;
    float single;
    double real;
    Text text;
    Dispatch* dispatch;
    Unknown* unknown;
    ArrayValue* array;
    VariantValue variant;
  };

  // Keeps a file name inside the sandbox: no parent-folder steps, and an absolute name is
  // taken to be under the sandbox.
  std::u16string confined(std::u16string text) const {
    // The second dot of a pair becomes an underscore, and the next step sees that underscore:
    // \"..\" turns into \"._\" and \"...\" into \"._.\", so no two dots stay side by side.
    // Starting at 1 makes empty and one-unit texts pass untouched.
    for (std::size_t i = 1; i < text.size(); ++i)
      if (text[i] == u'.' && text[i - 1] == u'.') text[i] = u'_';
    // The one absolute path let through as it is, so that saving can meet a device that reports no
    // space.
    if (text == u"/dev/full") return text;
    // The prefix is added after the dots are rewritten, so the sandbox path itself is not changed.
    // \"/a.bmp\" becomes the sandbox path followed by \"/a.bmp\"; a relative name needs no prefix,
    // because the run's working folder is the sandbox.
    if (!text.empty() && text.front() == u'/') text = std::u16string(sandbox().begin(), sandbox().end()) + text;
    return text;
  }

  FuzzedDataProvider& data_;
  std::vector<Text> texts_;
  std::vector<ArrayValue*> arrays_;
  std::deque<Slot> slots_;
};

// Lists what invoke may answer. The null-pointer status kPointer is not among them, although
// dualOnce accepts it from the dual members.
bool knownStatus(Status s) {
  return s == status::kOk || s == status::kMemberNotFound || s == status::kBadParameterCount ||
         s == status::kTypeMismatch || s == status::kOverflow || s == status::kException ||
         s == status::kNoNamedArguments || s == status::kUnknownInterface || s == status::kInvalidArgument ||
         s == status::kOutOfMemory;
}

// One invoke with fuzz-chosen member, flags, arguments and out-parameters.
void invokeOnce(Arena& arena, Dispatch& object) {
  FuzzedDataProvider& data = arena.data();
  // Stays 0 when the member is not drawn from the table. The comparison for isTableMember then
  // holds only if the drawn identifier happens to be the first entry's, so the count lookup
  // remains right in that case too.
  std::size_t memberIndex = 0;
  DispatchId member = 0;
  // Six choices in eight take a real member. The others try any identifier or one of a fixed
  // handful, to reach the answer for a member that does not exist.
  switch (data.ConsumeIntegralInRange(0, 7)) {
    case 0:
      member = data.ConsumeIntegral<int32_t>();
      break;
    case 1:
      member = data.PickValueInArray({0, -1, -3, -4, 0x60030010, 0x60030011, 0x6003000B, 0x68030008});
      break;
    default:
      memberIndex = data.ConsumeIntegralInRange<std::size_t>(0, std::size(kMembers) - 1);
      member = kMembers[memberIndex];
  }
  const bool isTableMember = member == kMembers[memberIndex];
  uint16_t flags = 0;
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
      flags = data.ConsumeIntegral<uint16_t>();
      break;
    case 1:
      flags = data.PickValueInArray<uint16_t>({0, 1, 2, 3, 4, 8, 12, 5, 6, 7, 15});
      break;
    default:
      // Picks the flags a normal client would use. The range test relies on the identifiers from
      // kSetTitleFontSize to kSetGraphBackColor being those of the property setters; a setter
      // numbered outside it would be called as a method here.
      flags = member >= tessil::dispid::kSetTitleFontSize && member <= tessil::dispid::kSetGraphBackColor
                  ? invoke_flag::kPropertyPut
                  : invoke_flag::kMethod | invoke_flag::kPropertyGet;
  }
  uint32_t count = 0;
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
      count = data.ConsumeIntegralInRange<uint32_t>(0, 8);
      break;
    case 1:
      // Counts up to 300 go far beyond the five parameters of the longest member, so the count
      // must be checked before any argument is read.
      count = data.ConsumeIntegralInRange<uint32_t>(0, 300);
      break;
    default:
      count = isTableMember ? kParameterCounts[memberIndex] : 0;
  }
  // Set while the arguments are made, because any text among them might become the file name. It
  // is cleared right after, so titles and names made later keep their slashes and dots.
  arena.paths = member == kSaveGraph;
  // Mostly arguments of the declared types, so the members run on past their conversions.
  const tessil::control::Member* declared = tessil::control::findMember(member);
  const bool typed =
      declared != nullptr && count == declared->parameters.size() && data.ConsumeIntegralInRange(0, 3) != 0;
  std::vector<VariantValue> arguments;
  arguments.reserve(count);
  // Arguments travel last one first, so the parameter is looked up from the end: with five
  // parameters, argument 0 is made for parameters[4] and argument 4 for parameters[0].
  for (uint32_t i = 0; i < count; ++i)
    arguments.push_back(typed ? arena.typed(declared->parameters[count - 1 - i].type) : arena.value());
  arena.paths = false;

  std::vector<DispatchId> named;
  switch (data.ConsumeIntegralInRange(0, 5)) {
    case 0:
      named.push_back(data.ConsumeIntegral<int32_t>());
      break;
    case 1:
      // Two to four copies of the property-put name, more than the single one a put carries.
      named.assign(data.ConsumeIntegralInRange<std::size_t>(2, 4), kPropertyPutArgument);
      break;
    case 2:
    case 3:
      // The well-formed case: a put names its value. Without the put flag the list stays empty.
      if (flags & invoke_flag::kPropertyPut) named.push_back(kPropertyPutArgument);
      break;
    default:
      break;
  }
  DispatchParameters parameters{arguments.data(), named.empty() ? nullptr : named.data(), count,
                                static_cast<uint32_t>(named.size())};
  // Null argument or name lists with counts: the control must refuse them, not read them.
  if (data.ConsumeIntegralInRange(0, 31) == 0) parameters.arguments = nullptr;
  if (data.ConsumeIntegralInRange(0, 31) == 0) parameters.namedArgumentIds = nullptr;
  // A null parameter block replaces the real one only when there is nothing in it, so the call
  // still means no arguments and no names.
  const bool noParameters = count == 0 && named.empty() && data.ConsumeIntegralInRange(0, 3) == 0;

  Guid reserved = kNullGuid;
  // The | 1 makes data1 nonzero even when the drawn number is 0, so this really is a reserved
  // identifier other than the null one.
  if (data.ConsumeIntegralInRange(0, 31) == 0) reserved.data1 = data.ConsumeIntegral<uint32_t>() | 1;
  VariantValue result{};
  ExceptionInfo exception{};
  // Starts above any count used here, at most 300, so a failure that does not write the index is
  // caught by the argumentError < count check.
  uint32_t argumentError = 0xFFFFFFFFu;
  // Each out-parameter is left out one time in eight, independently of the others, and the checks
  // below look only at those that were passed.
  const bool wantResult = data.ConsumeIntegralInRange(0, 7) != 0;
  const bool wantException = data.ConsumeIntegralInRange(0, 7) != 0;
  const bool wantArgumentError = data.ConsumeIntegralInRange(0, 7) != 0;
  const Status called =
      object.invoke(member, reserved, data.ConsumeIntegral<uint32_t>(), flags, noParameters ? nullptr : &parameters,
                    wantResult ? &result : nullptr, wantException ? &exception : nullptr,
                    wantArgumentError ? &argumentError : nullptr);

  require(knownStatus(called), "invoke returned a status it has no business returning");
  // An exception must bring its number, a status that agrees with that number, and a description.
  // Without an ExceptionInfo there is nowhere to put them, so only the status is checked.
  if (called == status::kException && wantException) {
    require(exception.number != 0, "an exception without its error number");
    require(exception.status == errorStatus(exception.number), "an exception whose status is not its number's");
    require(exception.description != nullptr, "an exception without a description");
  }
  // The index refers to the argument list as it was passed, last one first, so count is its bound.
  if ((called == status::kTypeMismatch || called == status::kOverflow) && wantArgumentError)
    require(argumentError < count, "a conversion failure that names no argument passed");
  if (succeeded(called) && wantResult)
    require(result.tag == tag::kEmpty || result.tag == tag::kDouble, "a result of a type no member returns");
  // The structure began zeroed, so a source set here means invoke wrote exception information
  // along with another status. If none was asked for, the field is still null.
  if (called != status::kException) require(exception.source == nullptr, "exception information outside an exception");
  // Whatever invoke stored now belongs to the caller and is given back here, on success and
  // failure alike.
  clearVariant(result);
  clearExceptionInfo(exception);
}

void namesOnce(Arena& arena, Dispatch& object) {
  FuzzedDataProvider& data = arena.data();
  static constexpr const char16_t* kNames[] = {
      u"setGraphBackColor", u"SETTITLE", u"drawlinear", u"DrawPolynomial", u"getMaxX",
      u"saveGraph",         u"col",      u"tabla",      u"coef",           u"mx",
      u"records",           u"path",     u"color",      u"size",           u"",
      u"setTitle\u0000x",   u"\u0130d"};
  const auto count = data.ConsumeIntegralInRange<uint32_t>(0, 6);
  std::vector<std::u16string> names;
  // Filled in a second loop, once names has stopped growing. Growth moves the strings, and a short
  // one keeps its characters inside itself, so a pointer taken earlier could dangle.
  std::vector<const char16_t*> pointers;
  for (uint32_t i = 0; i < count; ++i)
    names.push_back(data.ConsumeBool() ? data.PickValueInArray(kNames) : arena.units());
  for (uint32_t i = 0; i < count; ++i)
    pointers.push_back(data.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : names[i].c_str());
  std::vector<DispatchId> ids(count, 12345);
  Guid reserved = kNullGuid;
  if (data.ConsumeIntegralInRange(0, 31) == 0) reserved.data2 = 7;
  const bool noNames = data.ConsumeIntegralInRange(0, 31) == 0;
  const bool noIds = data.ConsumeIntegralInRange(0, 31) == 0;
  const Status found =
      object.getIdsOfNames(reserved, noNames ? nullptr : pointers.data(), count, 0, noIds ? nullptr : ids.data());
  require(found == status::kOk || found == status::kUnknownName || found == status::kPointer ||
              found == status::kUnknownInterface,
          "getIdsOfNames returned a status it has no business returning");
  // Only the first name is a member's; the ones after it name that member's parameters, so their
  // identifiers are not looked for in kMembers. The count test keeps ids[0] from being read in an
  // empty list.
  if (found == status::kOk && count > 0) {
    bool known = false;
    for (const DispatchId id : kMembers) known = known || ids[0] == id;
    require(known, "a name found under an identifier that is no member's");
  }
}

// One call of a member straight through the dual interface's function table.
void dualOnce(Arena& arena, tessil::CurvettaInterface& dual) {
  FuzzedDataProvider& data = arena.data();
  // Replaces a pointer with null one time in twelve. Each pointer is decided separately, so a
  // member with several may get any mix of null and valid ones.
  const auto maybe = [&](auto* pointer) { return data.ConsumeIntegralInRange(0, 11) == 0 ? nullptr : pointer; };
  int32_t color = data.ConsumeBool() ? data.ConsumeIntegral<int32_t>() : data.ConsumeIntegralInRange(0, 0xFFFFFF);
  int16_t small = data.ConsumeBool() ? data.ConsumeIntegralInRange<int16_t>(-2, 40) : data.ConsumeIntegral<int16_t>();
  double a = arena.number(), b = arena.number(), h = arena.number();
  // Chosen before the text is made, since only saveGraph, number 15, needs its text confined to
  // the sandbox.
  const int which = data.ConsumeIntegralInRange(0, 15);
  arena.paths = which == 15;
  Text text = data.ConsumeIntegralInRange(0, 9) == 0 ? nullptr : arena.text();
  arena.paths = false;
  // Arguments of every kind are made whichever member is called, so each case below only has to
  // take the addresses it needs.
  Dispatch* records = data.ConsumeBool() ? arena.records.get() : arena.dispatch();
  ArrayValue* array = data.ConsumeBool() ? arena.table() : arena.array();
  VariantValue result{};
  double number = 0;
  Status called = status::kOk;
  switch (which) {
    case 0:
      called = dual.setGraphBackColor(maybe(&color));
      break;
    case 1:
      called = dual.setGraphForeColor(maybe(&color));
      break;
    case 2:
      called = dual.setXAxeColor(maybe(&color));
      break;
    case 3:
      called = dual.setYAxeColor(maybe(&color));
      break;
    case 4:
      called = dual.setAxesFontSize(maybe(&small));
      break;
    case 5:
      called = dual.setTitle(maybe(&text));
      break;
    case 6:
      called = dual.setTitleForecolor(maybe(&color));
      break;
    case 7:
      called = dual.setTitleFontSize(maybe(&small));
      break;
    case 8:
      called = dual.drawFromRecordset(maybe(&records), maybe(&small), maybe(&result));
      break;
    case 9:
      called = dual.drawPolynomial(maybe(&array), maybe(&a), maybe(&b), maybe(&h), maybe(&small), maybe(&result));
      break;
    case 10:
      called = dual.drawLinear(maybe(&array), maybe(&small), maybe(&result));
      break;
    case 11:
      called = dual.getMaxX(maybe(&number));
      break;
    case 12:
      called = dual.getMaxY(maybe(&number));
      break;
    case 13:
      called = dual.getMinX(maybe(&number));
      break;
    case 14:
      called = dual.getMinY(maybe(&number));
      break;
    default:
      called = dual.saveGraph(maybe(&text), maybe(&result));
      break;
  }
  // kPointer answers the nulls that maybe puts in, and isErrorStatus covers the errors the control
  // raises itself.
  require(
      called == status::kOk || called == status::kPointer || isErrorStatus(called) || called == status::kOutOfMemory,
      "a dual member returned a status it has no business returning");
  // Members that give no result leave this empty, so one call serves all the cases.
  clearVariant(result);
}

void hostingOnce(Arena& arena, ControlHosting& hosting) {
  FuzzedDataProvider& data = arena.data();
  Status called = status::kOk;
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: {
      // Sizes up to about a thousand pixels a side keep each input fast; the rest of the
      // range (negative, non-finite, beyond any bitmap) fails before anything is allocated.
      const auto size = [&] {
        const float raw = arena.single();
        // Brings finite sizes between 16000 and 10 million back under 16000: 20000 becomes 4000.
        // Values outside that band, infinities and NaN pass unchanged, so the refusals are still
        // reached.
        if (std::isfinite(raw) && raw > 16000.0f && raw < 1e7f) return std::fmod(raw, 16000.0f);
        return raw;
      };
      // Drawn in its own statement because the order in which function arguments are evaluated is
      // not fixed. This way the same input bytes give the width first on any compiler.
      const float width = size();
      called = hosting.resize(width, size());
      break;
    }
    case 1:
      called = hosting.show();
      break;
    case 2:
      called = hosting.setDecimalSeparator(data.ConsumeIntegral<char16_t>());
      break;
    default:
      // May install the site again or take it away with null. The control has to release the site
      // it held before, or the count checked after the input will not return to zero.
      called = hosting.setSite(data.ConsumeBool() ? &site : nullptr);
  }
  require(called == status::kOk || isErrorStatus(called) || called == status::kOutOfMemory,
          "a hosting call returned a status it has no business returning");
}

// One control made through the library's class factory, with the interfaces a client asks
// it for.
struct Control {
  // Four pointers to one control, each with its own reference, so it lives until the last of them
  // and the arena's copies are gone.
  InterfacePtr<Unknown> object;
  InterfacePtr<tessil::CurvettaInterface> dual;
  InterfacePtr<ControlHosting> hosting;
  InterfacePtr<ErrorSource> errors;
};

Control createControl(ClassFactory& factory) {
  void* raw = nullptr;
  if (failed(factory.createInstance(nullptr, Unknown::kId, &raw))) fail("the class factory made no control");
  Control made;
  // createInstance returns a pointer that already carries a reference, so it is adopted. Sharing
  // it would add another that nobody gives back, and DllCanUnloadNow would then refuse.
  made.object = InterfacePtr<Unknown>::adopt(static_cast<Unknown*>(raw));
  made.dual = queryInterface<tessil::CurvettaInterface>(made.object.get());
  made.hosting = queryInterface<ControlHosting>(made.object.get());
  made.errors = queryInterface<ErrorSource>(made.object.get());
  require(made.dual && made.hosting && made.errors, "the control lacks one of its interfaces");
  return made;
}

void runInput(FuzzedDataProvider& data) {
  // Declared first and so destroyed last: the controls, the factory and the type information drop
  // their references while the values lent to them still exist.
  Arena arena(data);
  void* raw = nullptr;
  require(DllGetClassObject(&tessil::kCurvettaClassId, &ClassFactory::kId, &raw) == status::kOk,
          "no class factory for Curvetta");
  auto factory = InterfacePtr<ClassFactory>::adopt(static_cast<ClassFactory*>(raw));
  std::vector<Control> controls;
  controls.push_back(createControl(*factory));
  // A second control, made half the time, lets one control be passed to another as an argument and
  // shows state that leaks between them.
  if (data.ConsumeBool()) controls.push_back(createControl(*factory));
  for (const Control& control : controls) {
    if (data.ConsumeBool()) control.hosting->setSite(&site);
    // The controls' own interfaces join the pool, so a control can also be handed itself where it
    // expects a recordset.
    arena.dispatches.push_back(InterfacePtr<Dispatch>::share(control.dual.get()));
    arena.unknowns.push_back(InterfacePtr<Unknown>::share(static_cast<Unknown*>(control.hosting.get())));
    arena.unknowns.push_back(InterfacePtr<Unknown>::share(static_cast<Unknown*>(control.errors.get())));
  }
  arena.unknowns.push_back(InterfacePtr<Unknown>::share(static_cast<Unknown*>(factory.get())));
  arena.unknowns.push_back(InterfacePtr<Unknown>::share(static_cast<Unknown*>(&site)));
  arena.dispatches.push_back(InterfacePtr<Dispatch>::share(&foreign));
  // Has a real platform object behind its dispatch pointer, unlike foreign, but not one with
  // records.
  arena.dispatches.push_back(dispatchOfObject(std::make_shared<PlainObject>()));
  {
    // A real recordset: mostly numbers (x in thousandths), some texts, nulls and empties.
    const auto fields = data.PickValueInArray<int16_t>({0, 1, 2, 2, 2, 3});
    std::vector<MemoryRecordset::Row> rows(data.ConsumeIntegralInRange<std::size_t>(0, 40));
    // The running x grows by up to 1000 a row and wraps at 16 bits: 32700 plus 100 is stored as
    // -32736. Long recordsets can therefore hold x values that jump back.
    int16_t x = data.ConsumeIntegral<int16_t>();
    for (auto& row : rows) {
      x = static_cast<int16_t>(x + data.ConsumeIntegralInRange(0, 1000));
      // Eleven values in sixteen are ordinary numbers: x in the first field, eighths from -625 to
      // 625 in the others. With no fields the rows stay empty.
      for (int16_t f = 0; f < fields; ++f) switch (data.ConsumeIntegralInRange(0, 15)) {
          case 0:
            row.push_back(Variant::null());
            break;
          case 1:
            row.push_back(Variant::string(arena.units()));
            break;
          case 2:
            row.push_back(Variant::integer(data.ConsumeIntegral<int16_t>()));
            break;
          case 3:
            row.push_back(Variant());
            break;
          case 4:
            row.push_back(Variant::real(arena.number()));
            break;
          default:
            row.push_back(f == 0 ? Variant::integer(x) : Variant::real(data.ConsumeIntegralInRange(-5000, 5000) / 8.0));
        }
    }
    arena.records = dispatchOfObject(std::make_shared<MemoryRecordset>(fields, std::move(rows)));
    arena.dispatches.push_back(arena.records);
  }
  InterfacePtr<TypeInfo> type;
  if (succeeded(controls[0].dual->getTypeInfo(0, 0, type.put())))
    arena.unknowns.push_back(InterfacePtr<Unknown>::share(static_cast<Unknown*>(type.get())));

  // Counts the server locks this input still holds, to predict the answer to an unlock and to give
  // back what is left at the end.
  int locks = 0;
  // The cap bounds the time one input takes. Stopping when the bytes run out matters as well,
  // because an empty provider keeps returning lower bounds and would repeat the first case.
  for (int step = 0; step < 48 && data.remaining_bytes() > 0; ++step) {
    const Control& control = controls[data.ConsumeIntegralInRange<std::size_t>(0, controls.size() - 1)];
    switch (data.ConsumeIntegralInRange(0, 15)) {
      case 0:
        namesOnce(arena, *control.dual);
        break;
      case 1:
      case 2:
        dualOnce(arena, *control.dual);
        break;
      case 3:
        hostingOnce(arena, *control.hosting);
        break;
      case 4: {
        ExceptionInfo info{};
        const Status taken = control.errors->takeErrorInfo(data.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : &info);
        require(taken == status::kOk || taken == status::kFalse || taken == status::kPointer, "takeErrorInfo status");
        // An error that was kept must come with its number and description; with any other status
        // the structure is only cleared.
        if (taken == status::kOk)
          require(info.number != 0 && info.description != nullptr, "a kept error lost its number");
        clearExceptionInfo(info);
        break;
      }
      case 5: {
        uint32_t count = 0;
        require(control.dual->getTypeInfoCount(&count) == status::kOk && count == 1, "getTypeInfoCount");
        InterfacePtr<TypeInfo> info;
        const uint32_t index = data.ConsumeBool() ? 0 : data.ConsumeIntegral<uint32_t>();
        const Status got = control.dual->getTypeInfo(index, data.ConsumeIntegral<uint32_t>(), info.put());
        // There is one type description, so index 0 alone succeeds. The second argument is drawn
        // at random and must make no difference.
        require(index == 0 ? got == status::kOk : got == status::kBadIndex, "getTypeInfo status");
        break;
      }
      case 6: {
        Guid id;
        id.data1 = data.ConsumeIntegral<uint32_t>();
        id.data2 = data.ConsumeIntegral<uint16_t>();
        // Starts as a valid, nonzero address, so a refused query that forgets to clear the pointer
        // is noticed.
        void* out = &id;
        const Status queried = control.object->queryInterface(id, &out);
        if (succeeded(queried))
          static_cast<Unknown*>(out)->release();
        else
          require(out == nullptr, "a refused query left its pointer set");
        break;
      }
      case 7: {
        if (data.ConsumeBool()) {
          require(factory->lockServer(true) == status::kOk, "lockServer(true)");
          ++locks;
        } else {
          const Status unlocked = factory->lockServer(false);
          // Unlocking with no lock outstanding must be refused. The prediction assumes the library
          // starts each input unlocked, which is why the loop after the steps returns the
          // remaining locks.
          require(unlocked == (locks > 0 ? status::kOk : status::kUnexpected), "lockServer(false)");
          if (locks > 0) --locks;
        }
        void* made = nullptr;
        Guid id = data.ConsumeBool() ? Dispatch::kId : ControlSite::kId;
        // May pass an outer object or ask for an interface meant for sites. A creation that
        // succeeds returns a counted pointer, released at once.
        const Status created = factory->createInstance(data.ConsumeBool() ? arena.unknown() : nullptr, id, &made);
        if (succeeded(created))
          static_cast<Unknown*>(made)->release();
        else
          require(made == nullptr, "a refused creation left its pointer set");
        break;
      }
      default:
        // Half of all draws end here, since invoke covers the most ground: members, flags, counts
        // and conversions.
        invokeOnce(arena, *control.dual);
    }
  }
  while (locks-- > 0) factory->lockServer(false);
}

}  // namespace

// The inputs run inside the sandbox folder, so the corpus folders and file prefixes the
// fuzzer was given relative to where it started are made absolute first. (The program's own
// name stays as it is: fork mode starts it again from the folder it started in, which is
// why only running an input enters the sandbox.)
void makePathArgumentsAbsolute(int* argc, char*** argv) {
  // Static because *argv points into them after this function returns, for as long as the program
  // runs.
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  const auto absolute = [](const std::string& path) {
    // An empty path stays empty, so an option given without a value is not turned into the name of
    // the current folder.
    return path.empty() || path.front() == '/' ? path : std::filesystem::absolute(path).string();
  };
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    if (i > 0 && !argument.empty() && argument.front() != '-') argument = absolute(argument);
    // These options carry a path after the equals sign. Started in /work, -dict=words.txt becomes
    // -dict=/work/words.txt; other options are passed on unchanged.
    for (const std::string option : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="})
      if (argument.rfind(option, 0) == 0) argument = option + absolute(argument.substr(option.size()));
    arguments.push_back(std::move(argument));
  }
  // Collected after the last push_back, because a growing vector moves its strings and would leave
  // earlier pointers dangling.
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  // Keeps the rule that argv ends with a null pointer after the last argument.
  pointers.push_back(nullptr);
  *argv = pointers.data();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Must come while the working folder is still the one the fuzzer was started in, since relative
  // paths are resolved against it.
  makePathArgumentsAbsolute(argc, argv);
  std::string folder = (std::filesystem::temp_directory_path() / "tessil-dispatch-fuzz-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters in place, so folder holds the real path
  // afterwards.
  if (::mkdtemp(folder.data()) == nullptr) fail("no sandbox folder");
  sandbox() = folder;
  std::atexit([] {
    // With an error_code, remove_all reports a failure there and does not throw one, which would
    // end the program from inside an exit handler.
    std::error_code ignored;
    std::filesystem::remove_all(sandbox(), ignored);
  });
  ::setenv("TESSIL_REGISTRY", (folder + "/registry.json").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // Entered once, on the first input, and the result is kept for the later ones.
  static const bool inSandbox = ::chdir(sandbox().c_str()) == 0;
  require(inSandbox, "cannot enter the sandbox folder");
  FuzzedDataProvider data(bytes, size);
  runInput(data);
  // Needs runInput to have returned: the arena, controls and factory are destroyed and its locks
  // given back by then, so anything still counted has leaked.
  require(DllCanUnloadNow() == status::kOk, "an object of the library outlived every reference to it");
  require(foreign.references == 0, "the control kept or lost a reference to a foreign object");
  require(site.references == 0, "the control kept or lost a reference to its site");
  std::error_code ignored;
  // Empties the folder but keeps the folder itself, which is the working folder. Pictures saved by
  // one input, and a registry file if there is one, do not affect the next.
  for (const auto& entry : std::filesystem::directory_iterator(sandbox(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  return 0;
}
