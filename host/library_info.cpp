// Printing version data and type libraries.
#include "host/library_info.h"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/component/call_errors.h"
#include "platform/component/resources.h"
#include "platform/component/type_library.h"
#include "platform/component/version_resource.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

using namespace platform;

// Writes a component library's version data and type library as indented text. The version data
// goes out before the type library is looked up, so a library lacking the latter prints its first
// part and then raises the error. Types follow in index order, each with its implemented types and
// functions, while small helpers turn flags, type tags and call kinds into words. Null text from
// the type information becomes an empty string.
std::string utf8(const char16_t* text) { return text ? toUtf8(text) : std::string(); }
// JSON quoting escapes quotes, backslashes and control characters, so a value with a line break
// still takes one line of output.
std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// The digits are a minimum width filled with zeros: hex(0x409, 4) gives 0x0409. The buffer has
// room for the prefix and the eight digits a 32-bit value can need.
std::string hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// Names come out in the order of the list, whatever the order of the bits. A set bit that the list
// does not name is left out, so "none" means that no listed bit is set.
std::string flagNames(uint16_t flags, std::initializer_list<std::pair<uint16_t, const char*>> names) {
  std::string text;
  for (const auto& [bit, name] : names)
    if (flags & bit) text += std::string(text.empty() ? "" : " ") + name;
  return text.empty() ? "none" : text;
}

std::string typeFlags(uint16_t flags) {
  return flagNames(flags, {{type_flag::kCreatable, "creatable"},
                           {type_flag::kHidden, "hidden"},
                           {type_flag::kControl, "control"},
                           {type_flag::kDual, "dual"},
                           {type_flag::kNonExtensible, "nonextensible"},
                           {type_flag::kOleAutomation, "oleautomation"},
                           {type_flag::kDispatchable, "dispatchable"}});
}

// The masked tag chooses the base word, and the array and by-reference bits are added around it
// afterwards. An array of long passed by reference therefore reads "ByRef long()".
std::string declared(const TypeDescription& type) {
  std::string text;
  switch (type.tag & variant_tag::kTypeMask) {
    case variant_tag::kVoid:
      text = "void";
      break;
    case variant_tag::kInteger:
      text = "short";
      break;
    case variant_tag::kLong:
      text = "long";
      break;
    case variant_tag::kSingle:
      text = "single";
      break;
    case variant_tag::kDouble:
      text = "double";
      break;
    case variant_tag::kBoolean:
      text = "boolean";
      break;
    case variant_tag::kText:
      text = "text";
      break;
    case variant_tag::kVariant:
      text = "variant";
      break;
    case variant_tag::kDispatch:
      text = "object";
      break;
    case variant_tag::kUnknown:
      text = "unknown";
      break;
    default:
      // Prints the whole tag rather than the masked one, so the array and by-reference bits show
      // in the number as well.
      text = hex(type.tag, 4);
  }
  // A named type keeps its base word in parentheses, as in "Lib.Name (long)"; without a library
  // name the dot goes too.
  if (type.typeName)
    text = utf8(type.libraryName) + (type.libraryName ? "." : "") + utf8(type.typeName) + " (" + text + ")";
  if (type.tag & variant_tag::kArray) text += "()";
  if (type.tag & variant_tag::kByReference) text = "ByRef " + text;
  return text;
}

// Compares the kind as a whole, not bit by bit, so a value that combines several flags reads as
// "method".
const char* invokeKindName(uint16_t kind) {
  switch (kind) {
    case invoke_flag::kPropertyGet:
      return "property get";
    case invoke_flag::kPropertyPut:
      return "property put";
    default:
      return "method";
  }
}

// Raises on a failed status, so the pointers that the calls fill in are read only after success.
void check(Status status) {
  if (failed(status)) raiseStatus(status);
}

// Every kind but Class is headed as a dispatch interface. The member count is printed for Dispatch
// alone, though the functions of either kind are listed.
void printType(TypeInfo& type, std::ostream& out) {
  const TypeAttributes* a = nullptr;
  check(type.getAttributes(&a));
  out << (a->kind == TypeKind::Class ? "class " : "dispatch interface ") << utf8(a->name) << ' ' << guidText(a->id)
      << " version " << a->majorVersion << '.' << a->minorVersion << '\n';
  out << "  flags: " << typeFlags(a->flags) << '\n';
  for (uint16_t i = 0; i < a->implementedTypeCount; ++i) {
    uint16_t flags = 0;
    // Declared inside the loop so that each pass hands put() an empty pointer.
    InterfacePtr<TypeInfo> implemented;
    check(type.getImplementedType(i, &flags, implemented.put()));
    const TypeAttributes* ia = nullptr;
    check(implemented->getAttributes(&ia));
    out << "  implements " << utf8(ia->name) << " ("
        << flagNames(flags, {{implemented_flag::kDefault, "default"}, {implemented_flag::kSource, "source"}}) << ")\n";
  }
  if (a->kind == TypeKind::Dispatch) out << "  members: " << a->functionCount << '\n';
  for (uint16_t i = 0; i < a->functionCount; ++i) {
    const FunctionDescription* f = nullptr;
    check(type.getFunction(i, &f));
    // The cast prints a negative identifier as its 32-bit pattern: -4 becomes 0xFFFFFFFC.
    out << "  " << hex(static_cast<uint32_t>(f->id), 8) << ' ' << invokeKindName(f->invokeKind) << ' ' << utf8(f->name)
        << '(';
    for (uint16_t p = 0; p < f->parameterCount; ++p) {
      const ParameterDescription& parameter = f->parameters[p];
      out << (p ? ", " : "") << utf8(parameter.name) << " As " << declared(parameter.type) << " ["
          << flagNames(parameter.flags, {{parameter_flag::kIn, "in"}, {parameter_flag::kOut, "out"}}) << ']';
    }
    out << ')';
    // A void result gets no "As" part, so its absence marks a member that returns nothing.
    if ((f->result.tag & variant_tag::kTypeMask) != variant_tag::kVoid) out << " As " << declared(f->result);
    out << '\n';
  }
}

}  // namespace

void printLibraryInfo(const ComponentLibrary& library, std::ostream& out) {
  const auto versionData = library.resource(kVersionResource, kVersionResourceId);
  if (!versionData)
    raiseError(ErrorNumber::PathFileAccessError, "The library " + library.path() + " has no version data");
  const VersionResource version = readVersionResource(*versionData);
  out << "library file " << library.path() << '\n';
  out << "version data: language " << hex(version.language, 4) << ", code page " << version.codePage << '\n';
  for (const auto& [key, value] : version.strings) out << "  " << key << ' ' << quoted(value) << '\n';

  const auto description = library.resource(kTypeLibraryResource, kDefaultTypeLibraryResourceId);
  if (!description)
    raiseError(ErrorNumber::PathFileAccessError, "The library " + library.path() + " has no type library");
  const auto typeLibrary = loadTypeLibrary(resourceText(*description));
  const LibraryAttributes* a = nullptr;
  check(typeLibrary->getAttributes(&a));
  out << "type library " << utf8(a->name) << ' ' << guidText(a->id) << " version " << a->majorVersion << '.'
      << a->minorVersion << ", locale " << a->locale << '\n';
  out << "  help string " << quoted(utf8(a->helpString)) << '\n';
  out << "  flags: "
      << flagNames(a->flags, {{library_flag::kRestricted, "restricted"},
                              {library_flag::kControl, "control"},
                              {library_flag::kHidden, "hidden"}})
      << '\n';
  out << "  imports:";
  for (uint16_t i = 0; i < a->importCount; ++i) out << ' ' << utf8(a->imports[i]);
  out << '\n';
  for (uint32_t i = 0; i < typeLibrary->getTypeInfoCount(); ++i) {
    InterfacePtr<TypeInfo> type;
    check(typeLibrary->getTypeInfo(i, type.put()));
    printType(*type, out);
  }
}

}  // namespace tessil::host
