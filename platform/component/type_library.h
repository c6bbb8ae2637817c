// Type libraries read from their description, served through the type information calls.
#pragma once

#include <string_view>

#include "platform/component/interface_ptr.h"
#include "tessil/component/type_info.h"

namespace tessil::platform {

/// Reads a type library from its description, a JSON document:
///
///   {"name": ..., "id": "{GUID}", "version": "1.0", "locale": 0, "helpString": ...,
///    "flags": ["control"], "imports": ["..."], "types": [TYPE...]}
///   TYPE: {"name": ..., "kind": "dispatch" | "class", "id": "{GUID}", "version": "1.0",
///          "flags": ["hidden", "dual", ...], "functions": [FUNCTION...]        (dispatch)
///          "implements": [{"type": NAME, "flags": ["default", "source"]}...]  (class)}
///   FUNCTION: {"name": ..., "id": "0x60020001", "invoke": "method" | "propertyGet" |
///              "propertyPut", "parameters": [PARAMETER...], "result": DECLARED}
///   PARAMETER: {"name": ..., "flags": ["in", "out"], DECLARED fields}
///   DECLARED: {"type": "void" | "short" | "long" | "single" | "double" | "boolean" |
///              "text" | "variant" | "object" | "unknown", "array": false,
///              "byReference": false, "typeName": ..., "library": ...}
///
/// Type flags are creatable, hidden, control, dual, nonextensible, oleautomation and
/// dispatchable; library flags restricted, control and hidden. A description that does
/// not follow this raises error 75 saying what is wrong with it.
InterfacePtr<TypeLibrary> loadTypeLibrary(std::string_view description);

/// The member of a dispatch type with this identifier and one of the invoke_flag kinds in
/// `kinds`, or null.
const FunctionDescription* findFunction(TypeInfo& type, DispatchId id, uint16_t kinds) noexcept;

/// Names compared as automation clients do: without regard to (ASCII) case.
bool sameNameIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept;

}  // namespace tessil::platform
