// Names to identifiers, then invoke.
#include "platform/component/host/late_binding.h"

#include <vector>

#include "platform/component/call_errors.h"
#include "platform/component/interface_ptr.h"
#include "platform/component/type_library.h"
#include "platform/component/variant_conversion.h"
#include "platform/runtime/utf16.h"
#include "tessil/component/type_info.h"

namespace tessil::platform {

namespace {

// Calls a member in three steps: idOfName turns the name into an identifier, the kind of call is
// settled, and invokeById builds the parameters, invokes and converts the result. Overloads given
// a kind skip invokeKindOf, which otherwise works it out from the type information. Overloads
// taking Variants first pass through withLayout, which builds the C layout and keeps it alive
// until the call returns.
uint16_t invokeKindOf(Dispatch& object, DispatchId id) {
  uint32_t count = 0;
  // An object without type information is called as a method or property get, so a property put on
  // it needs an overload that takes the kind.
  if (failed(object.getTypeInfoCount(&count)) || count == 0) return invoke_flag::kMethod | invoke_flag::kPropertyGet;
  InterfacePtr<TypeInfo> type;
  const Status found = object.getTypeInfo(0, 0, type.put());
  if (failed(found)) raiseStatus(found);
  // A put is chosen only when the type information has a put for the identifier and neither a
  // method nor a get. A property with both get and put is therefore read here; assigning it takes
  // an overload with an explicit kind.
  if (findFunction(*type, id, invoke_flag::kMethod | invoke_flag::kPropertyGet) == nullptr &&
      findFunction(*type, id, invoke_flag::kPropertyPut) != nullptr)
    return invoke_flag::kPropertyPut;
  return invoke_flag::kMethod | invoke_flag::kPropertyGet;
}

DispatchId idOfName(Dispatch& object, std::string_view name) {
  const std::u16string wide = fromUtf8(name);
  const char16_t* names[] = {wide.c_str()};
  DispatchId id = kUnknownDispatchId;
  const Status named = object.getIdsOfNames(kNullGuid, names, 1, 0, &id);
  if (failed(named)) raiseStatus(named);
  return id;
}

Variant invokeById(Dispatch& object, DispatchId id, uint16_t kind, std::span<VariantValue> arguments);

// The arguments in their C layout for the call, kept alive while it runs.
template <typename Call>
Variant withLayout(std::span<const Variant> arguments, Call call) {
  std::vector<OwnedVariantValue> values;
  values.reserve(arguments.size());
  for (const Variant& argument : arguments) values.push_back(OwnedVariantValue::argument(argument));
  std::vector<VariantValue> layout;
  layout.reserve(values.size());
  // The owned values keep what they hold; the call only reads the copies made of their heads.
  for (const OwnedVariantValue& value : values) layout.push_back(value.get());
  return call(std::span<VariantValue>(layout));
}

}  // namespace

Variant callByName(Dispatch& object, std::string_view name, std::span<const Variant> arguments) {
  // layout is a span of VariantValue, so this selects the overload for the C layout and does not
  // call itself.
  return withLayout(arguments, [&](std::span<VariantValue> layout) { return callByName(object, name, layout); });
}

Variant callByName(Dispatch& object, std::string_view name, uint16_t kind, std::span<const Variant> arguments) {
  return withLayout(arguments, [&](std::span<VariantValue> layout) {
    const DispatchId id = idOfName(object, name);
    return invokeById(object, id, kind, layout);
  });
}

Variant callByName(Dispatch& object, std::string_view name, std::span<VariantValue> arguments) {
  const DispatchId id = idOfName(object, name);
  return invokeById(object, id, invokeKindOf(object, id), arguments);
}

Variant callByName(Dispatch& object, std::string_view name, uint16_t kind, std::span<VariantValue> arguments) {
  return invokeById(object, idOfName(object, name), kind, arguments);
}

namespace {

Variant invokeById(Dispatch& object, DispatchId id, uint16_t kind, std::span<VariantValue> arguments) {
  // Each argument is a variant of its own, passed by reference, last argument first.
  std::vector<VariantValue> passed(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // With three arguments, argument 0 lands in slot 2, argument 1 in slot 1 and argument 2 in
    // slot 0. The slots point into the caller's array, which must stay in place until invoke
    // returns.
    VariantValue& slot = passed[arguments.size() - 1 - i];
    slot.tag = variant_tag::kVariant | variant_tag::kByReference;
    slot.variantReference = &arguments[i];
  }
  DispatchId propertyValue = kPropertyPutArgument;
  DispatchParameters parameters{passed.data(), nullptr, static_cast<uint32_t>(passed.size()), 0};
  // Named arguments come first in the array, and the reversal has put the last argument, the new
  // value, in slot 0. A put with an index and a value thus passes {value, index} with a count of
  // 2, one of them named. The test is for equality, so a kind that combines the put flag with
  // others names nothing.
  if (kind == invoke_flag::kPropertyPut && !passed.empty()) {
    parameters.namedArgumentIds = &propertyValue;
    parameters.namedArgumentCount = 1;
  }
  // Both owners release their contents on the throwing path as well as on return, so the result
  // has to be converted before this function ends.
  OwnedVariantValue result;
  OwnedExceptionInfo exception;
  uint32_t argumentError = 0;
  const Status called =
      object.invoke(id, kNullGuid, 0, kind, &parameters, &result.get(), &exception.info, &argumentError);
  if (failed(called)) raiseStatus(called, called == status::kException ? &exception.info : nullptr);
  return fromVariantValue(result.get());
}

}  // namespace

}  // namespace tessil::platform
