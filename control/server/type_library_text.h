// The text of tessil's type library written out from rows of interfaces and members, in the
// form platform::loadTypeLibrary reads, while the compiler evaluates it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tessil/curvetta.h"
#include "tessil/curvetta_members.h"

namespace tessil::control::type_library_text {

// What a parameter's entry says after its name, by the schema's type names. Every parameter
// is declared by reference, in and out, although no member writes back.
inline constexpr std::string_view kParameterCOLOR =
    R"("type": "long", "typeName": "OleColor", "library": "runtime", "byReference": true, "flags": ["in", "out"]})";
inline constexpr std::string_view kParameterSHORT = R"("type": "short", "byReference": true, "flags": ["in", "out"]})";
inline constexpr std::string_view kParameterDOUBLE =
    R"("type": "double", "byReference": true, "flags": ["in", "out"]})";
inline constexpr std::string_view kParameterTEXT = R"("type": "text", "byReference": true, "flags": ["in", "out"]})";
inline constexpr std::string_view kParameterRECORDSET =
    R"("type": "object", "typeName": "Recordset", "library": "recordsets", "byReference": true, "flags": ["in", "out"]})";
inline constexpr std::string_view kParameterDOUBLE_ARRAY =
    R"("type": "double", "array": true, "byReference": true, "flags": ["in", "out"]})";
inline constexpr std::string_view kInvokeMETHOD = "method";
inline constexpr std::string_view kInvokePROPERTY_PUT = "propertyPut";
inline constexpr std::string_view kInvokePROPERTY_GET = "propertyGet";
inline constexpr std::string_view kResultNONE = "void";
inline constexpr std::string_view kResultVARIANT = "variant";
inline constexpr std::string_view kResultDOUBLE = "double";

inline constexpr std::size_t kMaxParameters = 8;

struct ParameterRow {
  std::string_view name;
  std::string_view declaration;
};

/// A member: the tag of its interface, and its parameters up to the first unnamed one.
struct MemberRow {
  std::string_view interfaceTag;
  std::string_view name;
  uint32_t id = 0;
  std::string_view invoke;
  std::string_view result;
  std::array<ParameterRow, kMaxParameters + 1> parameters{};
};

/// A dual interface; each extends the one listed before it.
struct InterfaceRow {
  std::string_view tag;
  std::string_view name;
  platform::Guid id;
};

/// The rows of tessil/curvetta_members.h as rows here, for an array of each:
/// {TESSIL_MEMBERS(TESSIL_TYPE_LIBRARY_MEMBER, TESSIL_TYPE_LIBRARY_PARAMETER, ~)} and
/// {TESSIL_CURVETTA_INTERFACES(TESSIL_TYPE_LIBRARY_INTERFACE)}.
#define TESSIL_TYPE_LIBRARY_PARAMETER(TYPE, name) \
  ::tessil::control::type_library_text::ParameterRow{#name, ::tessil::control::type_library_text::kParameter##TYPE},
#define TESSIL_TYPE_LIBRARY_MEMBER(context, TAG, name, Name, NAME, c_name, id, KIND, RESULT, doc, parameters) \
  ::tessil::control::type_library_text::MemberRow{#TAG,                                                       \
                                                  #name,                                                      \
                                                  static_cast<uint32_t>(id),                                  \
                                                  ::tessil::control::type_library_text::kInvoke##KIND,        \
                                                  ::tessil::control::type_library_text::kResult##RESULT,      \
                                                  {parameters}},
#define TESSIL_TYPE_LIBRARY_INTERFACE(TAG, name, Class, Base, c_struct, data1, data2, data3, data4) \
  ::tessil::control::type_library_text::InterfaceRow{                                               \
      #TAG, name, ::tessil::platform::Guid{data1, data2, data3, {TESSIL_SCHEMA_OPEN data4}}},

/// Text of a bounded size: running past the capacity stops the compiler's evaluation.
struct Description {
  std::array<char, 32768> text{};
  std::size_t size = 0;

  constexpr std::string_view view() const { return {text.data(), size}; }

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
  while (count < kMaxParameters && !member.parameters[count].name.empty()) ++count;
  return count;
}

// One function on one line, its parameters after it on one more line, or one line each when
// it has several.
constexpr void describeFunction(Description& d, const MemberRow& member) {
  d << "        {\"name\": \"" << member.name << "\", \"id\": \"0x";
  d.hex(member.id, 8) << "\", \"invoke\": \"" << member.invoke << "\", \"result\": {\"type\": \"" << member.result
                      << "\"}";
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

// A dual interface lists the members of the interfaces it extends, then its own, so that its
// type information answers every name the object answers through it.
constexpr void describeInterface(Description& d, std::span<const InterfaceRow> interfaces, std::size_t index,
                                 std::span<const MemberRow> members) {
  d << "    {\n      \"name\": \"" << interfaces[index].name << "\",\n      \"kind\": \"dispatch\",\n      \"id\": \"";
  d.guid(interfaces[index].id) << "\",\n";
  d << "      \"flags\": [\"hidden\", \"dual\", \"nonextensible\", \"oleautomation\", \"dispatchable\"],\n";
  d << "      \"functions\": [";
  bool first = true;
  for (std::size_t i = 0; i <= index; ++i)
    for (const MemberRow& member : members) {
      if (member.interfaceTag != interfaces[i].tag) continue;
      d << (first ? "\n" : ",\n");
      describeFunction(d, member);
      first = false;
    }
  d << "\n      ]\n    },\n";
}

/// The library tessil: each dual interface, the source interface `__Curvetta` and the class,
/// whose default is the newest interface (the ones it extends are listed before it).
constexpr Description describeLibrary(std::span<const InterfaceRow> interfaces, std::span<const MemberRow> members) {
  for (const MemberRow& member : members) {
    bool known = false;
    for (const InterfaceRow& interface : interfaces) known = known || member.interfaceTag == interface.tag;
    if (!known || !member.parameters[kMaxParameters].name.empty())
      throw "a member row names no interface or has too many parameters";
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
  for (std::size_t i = 0; i < interfaces.size(); ++i) describeInterface(d, interfaces, i, members);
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
  for (std::size_t i = 0; i < interfaces.size(); ++i)
    d << "        {\"type\": \"" << interfaces[i].name << "\", \"flags\": ["
      << (i + 1 == interfaces.size() ? "\"default\"" : "") << "]},\n";
  d << R"json(        {"type": "__Curvetta", "flags": ["default", "source"]}
      ]
    }
  ]
})json";
  return d;
}

}  // namespace tessil::control::type_library_text
