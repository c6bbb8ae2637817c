// The description of tessil's type library. Its identifiers match include/tessil/curvetta.h.
#include "control/server/curvetta_type_library.h"

namespace tessil::control {

namespace {

// Every parameter is declared by reference, in and out, although no member writes back.
constexpr std::string_view kDescription = R"json({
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
        {"name": "setGraphBackColor", "id": "0x68030007", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setGraphForeColor", "id": "0x68030006", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setXAxeColor", "id": "0x68030005", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setYAxeColor", "id": "0x68030004", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setAxesFontSize", "id": "0x68030003", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "size", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setTitle", "id": "0x68030002", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "title", "type": "text", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setTitleForecolor", "id": "0x68030001", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "color", "type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "setTitleFontSize", "id": "0x68030000", "invoke": "propertyPut", "result": {"type": "void"},
         "parameters": [{"name": "size", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "drawFromRecordset", "id": "0x60030008", "invoke": "method", "result": {"type": "variant"},
         "parameters": [
           {"name": "records", "type": "object", "typeName": "Recordset", "library": "recordsets", "byReference": true, "flags": ["in", "out"]},
           {"name": "col", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "drawPolynomial", "id": "0x60030009", "invoke": "method", "result": {"type": "variant"},
         "parameters": [
           {"name": "coef", "type": "double", "array": true, "byReference": true, "flags": ["in", "out"]},
           {"name": "a", "type": "double", "byReference": true, "flags": ["in", "out"]},
           {"name": "b", "type": "double", "byReference": true, "flags": ["in", "out"]},
           {"name": "h", "type": "double", "byReference": true, "flags": ["in", "out"]},
           {"name": "mx", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "drawLinear", "id": "0x6003000A", "invoke": "method", "result": {"type": "variant"},
         "parameters": [
           {"name": "tabla", "type": "double", "array": true, "byReference": true, "flags": ["in", "out"]},
           {"name": "col", "type": "short", "byReference": true, "flags": ["in", "out"]}]},
        {"name": "getMaxX", "id": "0x6003000C", "invoke": "method", "result": {"type": "double"}},
        {"name": "getMaxY", "id": "0x6003000D", "invoke": "method", "result": {"type": "double"}},
        {"name": "getMinX", "id": "0x6003000E", "invoke": "method", "result": {"type": "double"}},
        {"name": "getMinY", "id": "0x6003000F", "invoke": "method", "result": {"type": "double"}},
        {"name": "saveGraph", "id": "0x60030012", "invoke": "method", "result": {"type": "variant"},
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
})json";

}  // namespace

std::string_view typeLibraryDescription() noexcept { return kDescription; }

}  // namespace tessil::control
