// The description of tessil's type library, written out from the interface and member rows
// of tessil/curvetta_members.h; its other identifiers are those of include/tessil/curvetta.h.
#include "control/server/curvetta_type_library.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "tessil/curvetta.h"
#include "tessil/curvetta_members.h"

namespace tessil::control {

namespace {

// What a parameter's entry says after its name. Every parameter is declared by reference,
// in and out, although no member writes back.
constexpr std::string_view kParameterCOLOR =
    R"("type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]})";
constexpr std::string_view kParameterSHORT = R"("type": "short", "byReference": true, "flags": ["in", "out"]})";
constexpr std::string_view kParameterDOUBLE = R"("type": "double", "byReference": true, "flags": ["in", "out"]})";
constexpr std::string_view kParameterTEXT = R"("type": "text", "byReference": true, "flags": ["in", "out"]})";
constexpr std::string_view kParameterRECORDSET =
    R"("type": "object", "typeName": "Recordset", "library": "recordsets", "byReference": true, "flags": ["in", "out"]})";
constexpr std::string_view kParameterDOUBLE_ARRAY =
    R"("type": "double", "array": true, "byReference": true, "flags": ["in", "out"]})";
constexpr std::string_view kInvokeMETHOD = "method";
constexpr std::string_view kInvokePROPERTY_PUT = "propertyPut";
constexpr std::string_view kInvokePROPERTY_GET = "propertyGet";
constexpr std::string_view kResultNONE = "void";
constexpr std::string_view kResultVARIANT = "variant";
constexpr std::string_view kResultDOUBLE = "double";

constexpr std::size_t kMaxParameters = 8;

struct ParameterRow {
  std::string_view name;
  std::string_view declaration;
};

struct MemberRow {
  std::string_view interfaceTag;
  std::string_view name;
  uint32_t id = 0;
  std::string_view invoke;
  std::string_view result;
  std::array<ParameterRow, kMaxParameters + 1> parameters{};
};

struct InterfaceRow {
  std::string_view tag;
  std::string_view name;
  platform::Guid id;
};

#define TESSIL_LIBRARY_PARAMETER(TYPE, name) ParameterRow{#name, kParameter##TYPE},
#define TESSIL_LIBRARY_MEMBER(context, TAG, name, Name, NAME, c_name, id, KIND, RESULT, doc, parameters) \
  MemberRow{#TAG, #name, static_cast<uint32_t>(id), kInvoke##KIND, kResult##RESULT, {parameters}},
constexpr MemberRow kMembers[] = {TESSIL_MEMBERS(TESSIL_LIBRARY_MEMBER, TESSIL_LIBRARY_PARAMETER, ~)};
#undef TESSIL_LIBRARY_MEMBER
#undef TESSIL_LIBRARY_PARAMETER

#define TESSIL_LIBRARY_INTERFACE(TAG, name, Class, Base, c_struct, data1, data2, data3, data4) \
  InterfaceRow{#TAG, name, platform::Guid{data1, data2, data3, {TESSIL_SCHEMA_OPEN data4}}},
constexpr InterfaceRow kInterfaces[] = {TESSIL_CURVETTA_INTERFACES(TESSIL_LIBRARY_INTERFACE)};
#undef TESSIL_LIBRARY_INTERFACE

// Text built while the compiler evaluates it; running past the capacity stops the build.
struct Description {
  std::array<char, 32768> text{};
  std::size_t size = 0;

  constexpr Description& operator<<(std::string_view part) {
    for (char c : part) text[size++] = c;
    return *this;
  }
  constexpr Description& hex(uint32_t value, int digits) {
    for (int digit = digits - 1; digit >= 0; --digit) text[size++] = "0123456789ABCDEF"[(value >> (4 * digit)) & 0xF];
    return *this;
  }
  constexpr Description& guid(const platform::Guid& id) {
    *this << "{";
    hex(id.data1, 8) << "-";
    hex(id.data2, 4) << "-";
    hex(id.data3, 4) << "-";
    for (int i = 0; i < 8; ++i) {
      if (i == 2) *this << "-";
      hex(id.data4[i], 2);
    }
    return *this << "}";
  }
};

constexpr std::size_t parameterCount(const MemberRow& member) {
  std::size_t count = 0;
  while (!member.parameters[count].name.empty()) ++count;
  return count;
}

// One function: on one line, its parameters after it on one more line, or one line each
// when it has several.
constexpr void describeFunction(Description& d, const MemberRow& member) {
  d << "        {\"name\": \"" << member.name << "\", \"id\": \"0x";
  d.hex(member.id, 8) << "\", \"invoke\": \"" << member.invoke << "\", \"result\": {\"type\": \"" << member.result << "\"}";
  const std::size_t count = parameterCount(member);
  if (count == 1) {
    d << ",\n         \"parameters\": [{\"name\": \"" << member.parameters[0].name << "\", "
      << member.parameters[0].declaration << "]";
  } else if (count > 1) {
    d << ",\n         \"parameters\": [";
    for (std::size_t i = 0; i < count; ++i)
      d << (i == 0 ? "\n" : ",\n") << "           {\"name\": \"" << member.parameters[i].name << "\", "
        << member.parameters[i].declaration;
    d << "]";
  }
  d << "}";
}

// A dual interface lists its own members after those of the interfaces it extends, so its
// type information answers every name the object answers through it.
constexpr void describeInterface(Description& d, std::size_t index) {
  const InterfaceRow& interface = kInterfaces[index];
  d << "    {\n      \"name\": \"" << interface.name << "\",\n      \"kind\": \"dispatch\",\n      \"id\": \"";
  d.guid(interface.id) << "\",\n";
  d << "      \"flags\": [\"hidden\", \"dual\", \"nonextensible\", \"oleautomation\", \"dispatchable\"],\n";
  d << "      \"functions\": [";
  bool first = true;
  for (std::size_t i = 0; i <= index; ++i)
    for (const MemberRow& member : kMembers) {
      if (member.interfaceTag != kInterfaces[i].tag) continue;
      d << (first ? "\n" : ",\n");
      describeFunction(d, member);
      first = false;
    }
  d << "\n      ]\n    },\n";
}

consteval Description describeLibrary() {
  for (const MemberRow& member : kMembers) {
    bool known = false;
    for (const InterfaceRow& interface : kInterfaces) known = known || member.interfaceTag == interface.tag;
    if (!known || parameterCount(member) > kMaxParameters) throw "a member row names no interface or has too many parameters";
  }
  Description d;
  d << R"json({
  "name": "tessil",
  "id": ")json";
  d.guid(kTessilTypeLibraryId) << R"json(",
  "version": "1.0",
  "locale": 0,
  "helpString": "tessil",
  "flags": ["control"],
  "imports": ["automation", "runtime", "recordsets"],
  "types": [
)json";
  for (std::size_t i = 0; i < std::size(kInterfaces); ++i) describeInterface(d, i);
  d << R"json(    {
      "name": "__Curvetta",
      "kind": "dispatch",
      "id": ")json";
  d.guid(kCurvettaEventsId) << R"json(",
      "flags": ["hidden"],
      "functions": []
    },
    {
      "name": "Curvetta",
      "kind": "class",
      "id": ")json";
  d.guid(kCurvettaClassId) << R"json(",
      "flags": ["control"],
      "implements": [
)json";
  // The newest interface is the class's default; the ones it extends are listed before it.
  for (std::size_t i = 0; i < std::size(kInterfaces); ++i)
    d << "        {\"type\": \"" << kInterfaces[i].name << "\", \"flags\": ["
      << (i + 1 == std::size(kInterfaces) ? "\"default\"" : "") << "]},\n";
  d << R"json(        {"type": "__Curvetta", "flags": ["default", "source"]}
      ]
    }
  ]
})json";
  return d;
}

constexpr Description kDescription = describeLibrary();

}  // namespace

std::string_view typeLibraryDescription() noexcept { return {kDescription.text.data(), kDescription.size}; }

}  // namespace tessil::control
