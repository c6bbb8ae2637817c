// Calling an object's members by name, as an automation client does.
#pragma once

#include <span>
#include <string_view>

#include "platform/runtime/variant.h"
#include "tessil/component/dispatch.h"
#include "tessil/component/variant_value.h"

namespace tessil::platform {

/// Calls member `name` of `object` with `arguments`: the name to its identifier, the kind
/// of call from the object's type information (a property put for a property, a method
/// otherwise), the arguments by reference, last one first. Returns the member's result
/// (Empty when it has none). A failure raises the runtime error its status stands for
/// (errorFromStatus): an unknown name is error 438, a wrong number of arguments 450.
Variant callByName(Dispatch& object, std::string_view name, std::span<const Variant> arguments);

/// As above, with the arguments already in their C layout (first argument first). Each is
/// passed by reference to the value given, so a host that made an array in that layout
/// hands it over without another copy. The values stay the caller's.
Variant callByName(Dispatch& object, std::string_view name, std::span<VariantValue> arguments);

/// As the first, by a host that knows the kind of call the member takes (invoke_flag::
/// kPropertyPut, or kMethod | kPropertyGet): the object's type information is not read.
Variant callByName(Dispatch& object, std::string_view name, uint16_t kind, std::span<const Variant> arguments);

/// As the second, by a host that knows the kind of call the member takes.
Variant callByName(Dispatch& object, std::string_view name, uint16_t kind, std::span<VariantValue> arguments);

}  // namespace tessil::platform
