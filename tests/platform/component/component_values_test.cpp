// Identifiers, texts, arrays and variants as they cross a library boundary, and back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/component/object_dispatch.h"
#include "platform/component/variant_conversion.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/component/array_value.h"
#include "tessil/component/guid.h"
#include "tessil/component/text.h"
#include "tests/support/error_of.h"

namespace tessil::platform {
namespace {

using namespace variant_tag;

using testing::errorOf;

// The constant is parsed at compile time, the lower-case text at run time, and both must give the
// same value. The last eight bytes are taken in the order written, across the hyphen: 80 13 70 DB
// AE 7F 7F 03. Writing always gives upper case and braces here, whichever case was read.
TEST(Guid, TextRoundTripsInEitherCase) {
  constexpr Guid id = guid("{A182CE30-9F18-4D4E-8013-70DBAE7F7F03}");
  EXPECT_EQ(id.data1, 0xA182CE30u);
  EXPECT_EQ(id.data2, 0x9F18);
  EXPECT_EQ(id.data3, 0x4D4E);
  EXPECT_EQ(id.data4[0], 0x80);
  EXPECT_EQ(id.data4[7], 0x03);
  EXPECT_EQ(guidText(id), "{A182CE30-9F18-4D4E-8013-70DBAE7F7F03}");
  EXPECT_EQ(parseGuid("{a182ce30-9f18-4d4e-8013-70dbae7f7f03}"), id);
  EXPECT_EQ(guidText(kNullGuid), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, MalformedTextIsRefused) {
  // In order: nothing, no braces, a digit too few, a digit too many, a plus in place of a hyphen,
  // a letter that is no hex digit, and no closing brace.
  for (const char* text : {"", "A182CE30-9F18-4D4E-8013-70DBAE7F7F03", "{A182CE30-9F18-4D4E-8013-70DBAE7F7F0}",
                           "{A182CE30-9F18-4D4E-8013-70DBAE7F7F033}", "{A182CE30+9F18-4D4E-8013-70DBAE7F7F03}",
                           "{G182CE30-9F18-4D4E-8013-70DBAE7F7F03}", "{A182CE30-9F18-4D4E-8013-70DBAE7F7F03"})
    EXPECT_FALSE(parseGuid(text)) << text;
}

TEST(Text, KeepsLengthPrefixTerminatorAndInnerZeros) {
  // The length is given explicitly, because without it the string would end at the inner zero.
  const std::u16string source(u"a\0b\u00E9", 4);
  Text text = allocText(source);
  ASSERT_NE(text, nullptr);
  // The length comes from the prefix, so neither the inner zero ends the text nor is the
  // terminator counted. Four units of two bytes make the prefix 8.
  EXPECT_EQ(textLength(text), 4u);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(text)[-1], 8u);  // the prefix counts bytes
  EXPECT_EQ(text[4], u'\0');
  EXPECT_EQ(textView(text), source);
  freeText(text);
  // A null text reads as an empty one, so callers need no check before asking for its length or
  // view.
  EXPECT_EQ(textLength(nullptr), 0u);
  EXPECT_TRUE(textView(nullptr).empty());
}

TEST(ArrayValue, RefusesSizesBeyondMemory) {
  // Each entry is an element count and then a lower bound. The product is close to 2 to the power
  // of 96, too large for a 64-bit count, so it must be noticed before it wraps to a small size.
  const ArrayDimension huge[] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
  EXPECT_EQ(createDoubleArray(huge, 3), nullptr);
  // No elements is a valid size: the result is a real array that has to be destroyed, not the null
  // that stands for refusal.
  const ArrayDimension empty[] = {{0, 1}};
  ArrayValue* none = createDoubleArray(empty, 1);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(arrayElementCount(*none), 0u);
  destroyArray(none);
  // Extents whose product is beyond memory hold nothing when one of them is empty.
  const ArrayDimension hugeButEmpty[] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0, 1}};
  // The empty dimension comes last, so a product taken from left to right would overflow before
  // reaching the zero.
  ArrayValue* hollow = createDoubleArray(hugeButEmpty, 4);
  ASSERT_NE(hollow, nullptr);
  EXPECT_EQ(arrayElementCount(*hollow), 0u);
  EXPECT_EQ(hollow->dimensions[3].lowerBound, 1);
  destroyArray(hollow);
}

// A value crossing and coming back is the value that left.
TEST(VariantConversion, ScalarsAndTextsRoundTrip) {
  const Variant values[] = {
      Variant(),
      Variant::null(),
      Variant::integer(-32768),
      Variant::longInteger(std::numeric_limits<int32_t>::min()),
      Variant::single(1.5f),
      Variant::real(-0.0),
      Variant::real(std::numeric_limits<double>::infinity()),
      Variant::boolean(true),
      Variant::boolean(false),
      Variant::string(u""),
      Variant::string(u"T\u00EDtulo \U0001F600"),
  };
  for (const Variant& value : values) {
    // Holds the crossed value while it is read back on the next line and releases it at the end of
    // each pass.
    OwnedVariantValue crossed(value);
    const Variant back = fromVariantValue(crossed.get());
    // Asserted first, since the switch goes by the original's type and reads the result with the
    // matching accessor.
    ASSERT_EQ(back.type(), value.type());
    switch (value.type()) {
      case VariantType::Integer:
        EXPECT_EQ(back.asInteger(), value.asInteger());
        break;
      case VariantType::Long:
        EXPECT_EQ(back.asLong(), value.asLong());
        break;
      case VariantType::Single:
        EXPECT_EQ(back.asSingle(), value.asSingle());
        break;
      case VariantType::Double:
        EXPECT_EQ(back.asDouble(), value.asDouble());
        // Negative zero equals positive zero, so the comparison above would not notice a lost
        // sign.
        EXPECT_EQ(std::signbit(back.asDouble()), std::signbit(value.asDouble()));
        break;
      case VariantType::Boolean:
        EXPECT_EQ(back.asBoolean(), value.asBoolean());
        break;
      case VariantType::String:
        EXPECT_EQ(back.asString(), value.asString());
        break;
      // Empty and null variants carry no value; that their type came back is all there is to
      // check.
      default:
        break;
    }
  }
  OwnedVariantValue truth(Variant::boolean(true));
  EXPECT_EQ(truth.get().tag, kBoolean);
  EXPECT_EQ(truth.get().boolean, kVariantTrue);
}

TEST(VariantConversion, ArraysKeepBoundsAndElementOrder) {
  // These bounds are lower and upper limits, so -1 to 1 gives the count of 3 expected below.
  auto table = std::make_shared<DoubleArray>(std::vector<ArrayBound>{{1, 2}, {-1, 1}});
  // Each element gets a value of its own that shows its place: (1,-1) holds -10 and (2,-1) holds
  // -99.5. An exchange of the two subscripts would therefore show.
  for (int32_t point = -1; point <= 1; ++point) {
    table->at({1, point}) = point * 10.0;
    table->at({2, point}) = point * 100.0 + 0.5;
  }
  OwnedVariantValue crossed(Variant::array(table));
  ASSERT_EQ(crossed.get().tag, kArray | kDouble);
  const ArrayValue& array = *crossed.get().array;
  ASSERT_EQ(array.dimensionCount, 2);
  EXPECT_EQ(array.dimensions[0].lowerBound, 1);
  EXPECT_EQ(array.dimensions[0].elementCount, 2u);
  EXPECT_EQ(array.dimensions[1].lowerBound, -1);
  EXPECT_EQ(array.dimensions[1].elementCount, 3u);
  // The first subscript varies fastest: (1,-1), (2,-1), (1,0) ...
  EXPECT_EQ(static_cast<const double*>(array.data)[1], -99.5);

  const Variant back = fromVariantValue(crossed.get());
  ASSERT_EQ(back.type(), VariantType::DoubleArray);
  EXPECT_EQ(back.asArray()->bounds(), table->bounds());
  EXPECT_EQ(back.asArray()->at({2, 1}), 100.5);
  EXPECT_NE(back.asArray().get(), table.get());  // a copy: the host's array is only read
}

TEST(VariantConversion, AnArgumentArrayIsLentForTheCallNotCopied) {
  auto table = std::make_shared<DoubleArray>(std::vector<ArrayBound>{{1, 2}, {1, 3}});
  table->at({2, 3}) = 7.5;
  const Variant argument = Variant::array(table);
  // This way of crossing points at the caller's elements instead of copying them, so the argument
  // has to outlive the lent value.
  auto lent = OwnedVariantValue::argument(argument);
  ASSERT_EQ(lent.get().tag, kArray | kDouble);
  const ArrayValue& array = *lent.get().array;
  EXPECT_EQ(array.data, table->elements().data());
  ASSERT_EQ(array.dimensionCount, 2);
  EXPECT_EQ(array.dimensions[1].elementCount, 3u);

  // The callee reads the caller's elements in place, through a reference too.
  VariantValue reference{};
  reference.tag = kVariant | kByReference;
  // Points at the value held by the lent object, which keeps ownership; the reference itself
  // releases nothing.
  reference.variantReference = &lent.get();
  // Unlike fromVariantValue, which copies the elements, this gives an array over the same memory,
  // even when it is reached through the reference.
  const Variant read = argumentOfVariantValue(reference);
  ASSERT_EQ(read.type(), VariantType::DoubleArray);
  EXPECT_EQ(read.asArray()->elements().data(), table->elements().data());
  EXPECT_EQ(read.asArray()->at({2, 3}), 7.5);
  EXPECT_EQ(read.asArray()->bounds(), table->bounds());
  // What is kept beyond the call is a copy of its own.
  const DoubleArray kept = *read.asArray();
  // Copying the DoubleArray is what detaches it: the copy gets elements of its own although its
  // source only borrowed them.
  EXPECT_NE(kept.elements().data(), table->elements().data());
  EXPECT_EQ(kept.at({2, 3}), 7.5);
  // A result crosses as a copy, which the receiver may keep.
  OwnedVariantValue result(argument);
  EXPECT_NE(result.get().array->data, table->elements().data());
}

TEST(VariantConversion, AnArrayNeverAllocatedCrossesAsNull) {
  // A default DoubleArray has no dimensions at all, which is not the same as a dimension with no
  // elements.
  OwnedVariantValue crossed(Variant::array(std::make_shared<DoubleArray>()));
  // The tag still says array of doubles, so the receiver learns the type although the pointer is
  // null.
  EXPECT_EQ(crossed.get().tag, kArray | kDouble);
  EXPECT_EQ(crossed.get().array, nullptr);
  const Variant back = fromVariantValue(crossed.get());
  ASSERT_EQ(back.type(), VariantType::DoubleArray);
  EXPECT_EQ(back.asArray()->dimensions(), 0);
}

TEST(VariantConversion, ReferencesAreReadThroughAndCopied) {
  int16_t integer = 7;
  double real = 2.5;
  Text text = allocText(u"ruta");
  VariantValue inner{};
  inner.tag = kLong;
  inner.longInteger = 99;

  // One value is used again for each case: the tag says which reference member is read, so the two
  // have to be set together.
  VariantValue v{};
  v.tag = kInteger | kByReference;
  v.integerReference = &integer;
  EXPECT_EQ(fromVariantValue(v).asInteger(), 7);
  v.tag = kDouble | kByReference;
  v.realReference = &real;
  EXPECT_EQ(fromVariantValue(v).asDouble(), 2.5);
  v.tag = kText | kByReference;
  v.textReference = &text;
  EXPECT_EQ(fromVariantValue(v).asString(), u"ruta");
  v.tag = kVariant | kByReference;
  // The value referred to has a tag of its own, and that one gives the result its type.
  v.variantReference = &inner;
  EXPECT_EQ(fromVariantValue(v).asLong(), 99);
  // Reading through the reference leaves the text with its owner, so it is freed here, once.
  freeText(text);
}

TEST(VariantConversion, UnusableValuesAreTypeMismatches) {
  VariantValue error{};
  // An error value has no counterpart among the variants, so it is refused instead of being turned
  // into a number.
  error.tag = kError;
  EXPECT_EQ(errorOf([&] { fromVariantValue(error); }), 13);
  VariantValue nullReference{};
  // The braces above leave the pointer null, so only the check before reading through it keeps
  // this from crashing.
  nullReference.tag = kDouble | kByReference;
  EXPECT_EQ(errorOf([&] { fromVariantValue(nullReference); }), 13);
  // A reference to a reference to a variant could loop; it is refused.
  VariantValue loop{};
  loop.tag = kVariant | kByReference;
  // The value refers to itself, so following references until something else turns up would never
  // end.
  loop.variantReference = &loop;
  EXPECT_EQ(errorOf([&] { fromVariantValue(loop); }), 13);
  // Arrays of anything but doubles.
  const ArrayDimension one[] = {{1, 0}};
  ArrayValue* longs = createDoubleArray(one, 1);
  // Only the array's own record of its element type is changed; the tag on the value around it
  // still says doubles. The mismatch can be found only by looking inside the array.
  longs->elementTag = kLong;
  VariantValue wrongArray{};
  wrongArray.tag = kArray | kDouble;
  wrongArray.array = longs;
  EXPECT_EQ(errorOf([&] { fromVariantValue(wrongArray); }), 13);
  // A refused conversion must leave the array with its owner, or it would be destroyed twice.
  destroyArray(longs);
}

TEST(VariantConversion, BoundsBeyond32BitsAreSubscriptErrors) {
  // Two elements starting at 2147483647 would put the last subscript at 2147483648, one past the
  // 32-bit range. Creating such an array succeeds; turning it into a variant is what raises error
  // 9.
  const ArrayDimension far[] = {{2, std::numeric_limits<int32_t>::max()}};
  ArrayValue* array = createDoubleArray(far, 1);
  VariantValue v{};
  v.tag = kArray | kDouble;
  v.array = array;
  EXPECT_EQ(errorOf([&] { fromVariantValue(v); }), 9);
  destroyArray(array);
}

struct Recordset : Object {};

TEST(VariantConversion, AnObjectComesBackAsTheSameObject) {
  const auto records = std::make_shared<Recordset>();
  // The temporary variant is gone after this statement, so the two references counted at the end
  // are the local pointer and the crossed value.
  OwnedVariantValue crossed(Variant::object(records));
  ASSERT_EQ(crossed.get().tag, kDispatch);
  ASSERT_NE(crossed.get().dispatch, nullptr);
  // Compares the pointers, so a wrapper around the object would not pass.
  EXPECT_EQ(fromVariantValue(crossed.get()).asObject(), records);
  // By reference too, as a host passes a declared object parameter.
  VariantValue reference{};
  reference.tag = kDispatch | kByReference;
  // Points at the pointer inside the crossed value, one level further than the tag without
  // kByReference.
  reference.dispatchReference = &crossed.get().dispatch;
  EXPECT_EQ(fromVariantValue(reference).asObject(), records);
  // The crossing holds its own reference for as long as it lives.
  EXPECT_EQ(records.use_count(), 2);
}

TEST(VariantConversion, NoObjectCrossesAsNull) {
  OwnedVariantValue crossed(Variant::object(nullptr));
  // The tag stays that of an object, so a missing object comes back as an object variant holding
  // null and not as an empty or null variant.
  EXPECT_EQ(crossed.get().tag, kDispatch);
  EXPECT_EQ(crossed.get().dispatch, nullptr);
  const Variant back = fromVariantValue(crossed.get());
  ASSERT_EQ(back.type(), VariantType::Object);
  EXPECT_EQ(back.asObject(), nullptr);
}

// An automation object made by some other runtime: it answers Dispatch and nothing of ours.
class ForeignObject final : public Dispatch {
 public:
  // Starts at one for the test's own hold. The object lives on the stack, so reaching zero would
  // delete nothing and the count only serves to be checked.
  int references = 1;
  Status queryInterface(const Guid& id, void** out) noexcept override {
    *out = nullptr;
    // Refusing every other interface is what marks this object as foreign: the conversion cannot
    // get one of its own objects out of it. The result is set to null beforehand, so a refusal
    // leaves no stray pointer.
    if (id != Unknown::kId && id != Dispatch::kId) return status::kNoInterface;
    *out = static_cast<Dispatch*>(this);
    // An interface handed out counts as a reference, which the receiver has to release.
    ++references;
    return status::kOk;
  }
  uint32_t addRef() noexcept override { return static_cast<uint32_t>(++references); }
  uint32_t release() noexcept override { return static_cast<uint32_t>(--references); }
  Status getTypeInfoCount(uint32_t*) noexcept override { return status::kNotImplemented; }
  Status getTypeInfo(uint32_t, uint32_t, TypeInfo**) noexcept override { return status::kNotImplemented; }
  Status getIdsOfNames(const Guid&, const char16_t* const*, uint32_t, uint32_t, DispatchId*) noexcept override {
    return status::kNotImplemented;
  }
  // Calls are not needed here: crossing over and back only asks for interfaces and counts
  // references.
  Status invoke(DispatchId, const Guid&, uint32_t, uint16_t, DispatchParameters*, VariantValue*, ExceptionInfo*,
                uint32_t*) noexcept override {
    return status::kNotImplemented;
  }
};

TEST(VariantConversion, AForeignDispatchPointerComesBackAsItself) {
  ForeignObject foreign;
  VariantValue incoming{};
  incoming.tag = kDispatch;
  incoming.dispatch = &foreign;
  {
    const Variant held = fromVariantValue(incoming);
    // An object of another runtime is kept inside a DispatchObject, which holds the pointer and a
    // reference to it.
    const auto* standIn = dynamic_cast<const DispatchObject*>(held.asObject().get());
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->dispatch(), &foreign);
    OwnedVariantValue outgoing(held);
    EXPECT_EQ(outgoing.get().dispatch, &foreign);
    EXPECT_EQ(foreign.references, 3);  // the caller's, the stand-in's, the outgoing copy's
  }
  EXPECT_EQ(foreign.references, 1);
}

}  // namespace
}  // namespace tessil::platform
