// The description of tessil's type library, its identifiers those of include/tessil/curvetta.h.
#include "control/server/curvetta_type_library.h"

#include <array>
#include <cstddef>

#include "tessil/curvetta.h"

namespace tessil::control {

namespace {

// The functions' identifiers, in the order the description lists the functions.
constexpr platform::DispatchId kFunctionIds[] = {
    dispid::kSetGraphBackColor,
    dispid::kSetGraphForeColor,
    dispid::kSetXAxeColor,
    dispid::kSetYAxeColor,
    dispid::kSetAxesFontSize,
    dispid::kSetTitle,
    dispid::kSetTitleForecolor,
    dispid::kSetTitleFontSize,
    dispid::kDrawFromRecordset,
    dispid::kDrawPolynomial,
    dispid::kDrawLinear,
    dispid::kGetMaxX,
    dispid::kGetMaxY,
    dispid::kGetMinX,
    dispid::kGetMinY,
    dispid::kSaveGraph,
};

// The description with each function's "0x????????" filled in with its identifier, taken in
// turn from `ids`; a count that does not match stops the build.
template <std::size_t N, std::size_t M>
consteval std::array<char, N> withIdentifiers(const char (&text)[N], const platform::DispatchId (&ids)[M]) {
  // Eight hexadecimal digits fill exactly the room of the eight question marks, so no text behind
  // a placeholder moves and the result can keep the length N.
  constexpr std::string_view kPlaceholder = "0x????????";
  std::array<char, N> filled{};
  // The literal cannot be changed, so the work is done on a copy. N counts the terminating null,
  // which is copied too.
  for (std::size_t i = 0; i < N; ++i) filled[i] = text[i];
  // Counts the placeholders filled so far, and so is also the index of the next identifier: the
  // function listed first gets ids[0], the second ids[1]. Only the count is checked, not the
  // names, so a function added or moved in the description needs the same change at the same place
  // in kFunctionIds.
  std::size_t next = 0;
  // The bound is written as a sum because N minus the placeholder's size would wrap round for a
  // shorter text.
  for (std::size_t i = 0; i + kPlaceholder.size() <= N; ++i) {
    // The comparison reads the copy being filled. A number already written holds no question marks
    // and cannot match again, so the scan may go on one character at a time. A placeholder with
    // fewer than eight question marks is passed over and leaves the count short for the check
    // after the loop.
    if (std::string_view(filled.data() + i, kPlaceholder.size()) != kPlaceholder) continue;
    // Tested before ids is read, so next stays inside the array. A throw reached in a consteval
    // function is no constant expression, so it ends as a build error and never as an exception at
    // run time.
    if (next == M) throw "the description has more functions than identifiers";
    // Unsigned, so that a negative identifier is written as its two's complement digits: -1 would
    // become 0xFFFFFFFF.
    const auto id = static_cast<uint32_t>(ids[next++]);
    // Writes the highest four bits first; i + 2 steps over the "0x". For an identifier of 26,
    // digits 0 to 5 are '0', digit 6 shifts by 28 - 24 = 4 and gives 1, and digit 7 shifts by 0
    // and gives 10, written 'A': 0x0000001A.
    for (std::size_t digit = 0; digit < 8; ++digit) filled[i + 2 + digit] = "0123456789ABCDEF"[(id >> (28 - 4 * digit)) & 0xF];
  }
  // Catches an identifier left without a function, as when a function is removed from the
  // description but not from kFunctionIds.
  if (next != M) throw "the description has fewer functions than identifiers";
  return filled;
}

// Every parameter is declared by reference, in and out, although no member writes back.
constexpr auto kDescription = withIdentifiers(R"json({
  "name": "tessil",
  "id": "{4C851A1D-2A5F-41B6-97E6-C5B5D5CEADAF}",
  "version": "1.0",
  "locale": 0,
  "helpString": "tessil",
  "flags": ["control"],
  "imports": ["automation", "runtime", "recordsets"],
  "types": [
    {
      "name": "_Curvetta",
      "kind": "dispatch",
      "id": "{F174BC4F-C118-4F07-AB8A-67B2A70DD32B}",
      "flags": ["hidden", "dual", "nonextensible", "oleautomation", "dispatchable"],
      "functions": [
        {"name": "setGraphBackColor", "id": "0x????????", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setGraphForeColor", "id": "0x????????", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setXAxeColor", "id": "0x????????", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setYAxeColor", "id": "0x????????", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setAxesFontSize", "id": "0x????????", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "size", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setTitle", "id": "0x????????", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "title", "type": "text", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setTitleForecolor", "id": "0x????????", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setTitleFontSize", "id": "0x????????", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "size", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "drawFromRecordset", "id": "0x????????", "invoke": "method", "result": {"type": "variant"},
         "parameters": [
           {"name": "records", "type": "object", "typeName": "Recordset", "library": "recordsets", "byReference": true, "flags": ["in", "out"]},
           {"name": "col", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "drawPolynomial", "id": "0x????????", "invoke": "method", "result": {"type": "variant"},
         "parameters": [
           {"name": "coef", "type": "double", "array": true, "byReference": true, "flags": ["in", "out"]},
           {"name": "a", "type": "double", "byReference": true, "flags": ["in", "out"]},
           {"name": "b", "type": "double", "byReference": true, "flags": ["in", "out"]},
           {"name": "h", "type": "double", "byReference": true, "flags": ["in", "out"]},
           {"name": "mx", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "drawLinear", "id": "0x????????", "invoke": "method", "result": {"type": "variant"},
         "parameters": [
           {"name": "tabla", "type": "double", "array": true, "byReference": true, "flags": ["in", "out"]},
           {"name": "col", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "getMaxX", "id": "0x????????", "invoke": "method", "result": {"type": "double"}},
        {"name": "getMaxY", "id": "0x????????", "invoke": "method", "result": {"type": "double"}},
        {"name": "getMinX", "id": "0x????????", "invoke": "method", "result": {"type": "double"}},
        {"name": "getMinY", "id": "0x????????", "invoke": "method", "result": {"type": "double"}},
        {"name": "saveGraph", "id": "0x????????", "invoke": "method", "result": {"type": "variant"},
         "parameters": [{"name": "path", "type": "text", "byReference": true, "flags": ["in", "out"]}]}
      ]
    },
    {
      "name": "__Curvetta",
      "kind": "dispatch",
      "id": "{93F379AF-9013-4C51-9880-0CEE0CE2A11C}",
      "flags": ["hidden"],
      "functions": []
    },
    {
      "name": "Curvetta",
      "kind": "class",
      "id": "{A182CE30-9F18-4D4E-8013-70DBAE7F7F03}",
      "flags": ["control"],
      "implements": [
        {"type": "_Curvetta", "flags": ["default"]},
        {"type": "__Curvetta", "flags": ["default", "source"]}
      ]
    }
  ]
})json", kFunctionIds);

}  // namespace

// The array's last character is the literal's terminating null and no part of the JSON, hence the
// - 1. The view points into a constant with static storage, so server_descriptor.cpp can list the
// same bytes as the TYPELIB resource without a copy.
std::string_view typeLibraryDescription() noexcept { return {kDescription.data(), kDescription.size() - 1}; }

}  // namespace tessil::control
