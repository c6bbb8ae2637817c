// The type library loader and the objects that serve its descriptions.
#include "platform/component/type_library.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/component/bounded_json.h"
#include "platform/component/module_usage.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

namespace {

using nlohmann::json;

// Turns a JSON description into a library object with its types, and serves them through the type
// information calls. LoadedTypeLibrary does all parsing in its constructor, and each failed check
// raises through damaged, so a library that exists has passed them all. Loading takes two passes:
// types are read first, then the interfaces that classes name are looked up among them. Afterwards
// the calls hand out pointers into the library's own storage instead of copies. The types share
// the library's reference count, so holding one type keeps all of that storage alive.
[[noreturn]] void damaged(const std::string& what) {
  raiseError(ErrorNumber::PathFileAccessError, "The type library is damaged: " + what);
}

// `where` names the place in the description for the error message. The result refers into
// `object`, so it is valid only while the parsed document lives.
const json& field(const json& object, const char* name, const std::string& where) {
  const auto found = object.find(name);
  if (found == object.end()) damaged(where + " has no \"" + name + "\"");
  return *found;
}

std::string text(const json& object, const char* name, const std::string& where) {
  const json& value = field(object, name, where);
  if (!value.is_string()) damaged(where + ": \"" + name + "\" is not a string");
  return value.get<std::string>();
}

// Absent and empty text both come back as an empty string, but a value of another type is still an
// error.
std::string optionalText(const json& object, const char* name, const std::string& where) {
  return object.contains(name) ? text(object, name, where) : std::string();
}

bool optionalFlag(const json& object, const char* name, const std::string& where) {
  if (!object.contains(name)) return false;
  if (!object[name].is_boolean()) damaged(where + ": \"" + name + "\" is not true or false");
  return object[name].get<bool>();
}

// A missing list reads as an empty one, so callers can loop without a special case. The static
// array exists because the result is a reference and needs something lasting to refer to.
const json& list(const json& object, const char* name, const std::string& where) {
  static const json kNone = json::array();
  if (!object.contains(name)) return kNone;
  if (!object[name].is_array()) damaged(where + ": \"" + name + "\" is not a list");
  return object[name];
}

Guid identifier(const json& object, const std::string& where) {
  const auto id = parseGuid(text(object, "id", where));
  if (!id) damaged(where + ": \"id\" is not an identifier");
  return *id;
}

void version(const json& object, const std::string& where, uint16_t& major, uint16_t& minor) {
  const std::string v = text(object, "version", where);
  unsigned a = 0, b = 0;
  char end = 0;
  // The trailing %c detects leftover characters: "1.0" converts two items and passes, "1.0x"
  // converts three and "1" converts one, and both of those are refused. The bounds keep the casts
  // below from cutting digits off.
  if (std::sscanf(v.c_str(), "%u.%u%c", &a, &b, &end) != 2 || a > 0xFFFF || b > 0xFFFF)
    damaged(where + ": version \"" + v + "\" is not MAJOR.MINOR");
  major = static_cast<uint16_t>(a);
  minor = static_cast<uint16_t>(b);
}

struct FlagName {
  std::string_view name;
  uint16_t value;
};

// Combines the listed names into one bit mask; naming a flag twice changes nothing. An entry that
// is not a string matches no name and is reported as unknown.
uint16_t flags(const json& object, std::initializer_list<FlagName> known, const std::string& where) {
  uint16_t result = 0;
  for (const json& flag : list(object, "flags", where)) {
    const auto found = std::find_if(known.begin(), known.end(), [&](const FlagName& f) {
      return flag.is_string() && flag.get<std::string>() == f.name;
    });
    if (found == known.end()) damaged(where + ": unknown flag " + flag.dump());
    result = static_cast<uint16_t>(result | found->value);
  }
  return result;
}

// Accepts the identifier as a JSON integer or as text, because JSON has no hexadecimal numbers and
// identifiers such as "0x60020001" are easier to read that way.
DispatchId dispatchId(const json& object, const std::string& where) {
  const json& value = field(object, "id", where);
  int64_t id = 0;
  if (value.is_number_integer()) {
    id = value.get<int64_t>();
  } else if (value.is_string()) {
    const std::string t = value.get<std::string>();
    std::size_t used = 0;
    try {
      // Base 0 takes the base from the prefix: "0x10" is 16, "10" is ten and "010" is eight.
      id = std::stoll(t, &used, 0);
    } catch (const std::exception&) {
      // Text that does not start with a number, or is beyond 64 bits, ends up as zero characters
      // used, so the check below reports it together with trailing characters as in "12abc".
      used = 0;
    }
    if (used == 0 || used != t.size()) damaged(where + ": \"id\" is not a number");
  } else {
    damaged(where + ": \"id\" is not a number");
  }
  // The range spans both the signed and the unsigned 32-bit readings, since identifiers are
  // written either way: -1 and 0xFFFFFFFF pass and give the same DispatchId.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<uint32_t>::max())
    damaged(where + ": \"id\" is beyond 32 bits");
  return static_cast<DispatchId>(static_cast<uint32_t>(id));
}

class LoadedTypeLibrary;

// One type. Its references are the library's: a type lives exactly as long as its library.
class LoadedType final : public TypeInfo {
 public:
  LoadedType(LoadedTypeLibrary& library, uint32_t index) : library_(library), index_(index) {}

  Status queryInterface(const Guid& id, void** out) noexcept override;
  uint32_t addRef() noexcept override;
  uint32_t release() noexcept override;

  // The caller gets a pointer to the type's own record. It must not free it, and may use it only
  // while it holds a reference to the type or its library.
  Status getAttributes(const TypeAttributes** attributes) noexcept override {
    if (attributes == nullptr) return status::kPointer;
    *attributes = &attributes_;
    return status::kOk;
  }
  Status getFunction(uint32_t index, const FunctionDescription** function) noexcept override {
    if (function == nullptr) return status::kPointer;
    *function = nullptr;
    if (index >= functions_.size()) return status::kBadIndex;
    *function = &functions_[index];
    return status::kOk;
  }
  Status getIdsOfNames(const char16_t* const* names, uint32_t count, DispatchId* ids) noexcept override;
  Status getImplementedType(uint32_t index, uint16_t* flags, TypeInfo** type) noexcept override;
  Status getContainingLibrary(TypeLibrary** library, uint32_t* index) noexcept override;

  TypeAttributes attributes_{};
  // Grows only while the library loads. getFunction hands out addresses of its elements, so adding
  // a function later would leave clients with dangling pointers.
  std::vector<FunctionDescription> functions_;
  // One vector per function, in the order of functions_. Each FunctionDescription points at its
  // vector's elements, so a finished vector must not change; the deque adds new ones without
  // moving those before.
  std::deque<std::vector<ParameterDescription>> parameters_;
  struct Implemented {
    uint16_t flags;
    // A position in the library's types_, which getImplementedType passes to getTypeInfo.
    uint32_t type;
  };
  std::vector<Implemented> implemented_;

 private:
  // A plain reference that is not counted. A counted one would make the library keep itself alive,
  // because it owns this type.
  LoadedTypeLibrary& library_;
  uint32_t index_;
};

class LoadedTypeLibrary final : public TypeLibrary, CountedObject {
 public:
  // Raises if the description is damaged; the members filled so far are then destroyed and no
  // library comes into being.
  explicit LoadedTypeLibrary(std::string_view description) { load(description); }

  Status queryInterface(const Guid& id, void** out) noexcept override {
    if (out == nullptr) return status::kPointer;
    *out = nullptr;
    if (id != Unknown::kId && id != TypeLibrary::kId) return status::kNoInterface;
    *out = static_cast<TypeLibrary*>(this);
    addReference();
    return status::kOk;
  }
  uint32_t addRef() noexcept override { return addReference(); }
  uint32_t release() noexcept override { return dropReference(); }

  Status getAttributes(const LibraryAttributes** attributes) noexcept override {
    if (attributes == nullptr) return status::kPointer;
    *attributes = &attributes_;
    return status::kOk;
  }
  uint32_t getTypeInfoCount() noexcept override { return static_cast<uint32_t>(types_.size()); }
  Status getTypeInfo(uint32_t index, TypeInfo** type) noexcept override {
    if (type == nullptr) return status::kPointer;
    *type = nullptr;
    if (index >= types_.size()) return status::kBadIndex;
    // The reference is counted on the library, because a type has no count of its own. The
    // client's release on the type arrives at the same count.
    addReference();
    *type = types_[index].get();
    return status::kOk;
  }
  Status getTypeInfoOfId(const Guid& id, TypeInfo** type) noexcept override {
    if (type == nullptr) return status::kPointer;
    *type = nullptr;
    // Identifiers are unique within a library, which loadType checks, so the first match is the
    // only one.
    for (const auto& t : types_)
      if (t->attributes_.id == id) {
        addReference();
        *type = t.get();
        return status::kOk;
      }
    return status::kElementNotFound;
  }

 private:
  friend class LoadedType;

  // Stores the text as UTF-16 for the life of the library and returns its address. Empty text
  // becomes null, which is how optional attributes say they are absent; names use internAlways, so
  // code that reads them need not expect null.
  const char16_t* intern(const std::string& utf8) {
    if (utf8.empty()) return nullptr;
    return strings_.emplace_back(fromUtf8(utf8)).c_str();
  }
  const char16_t* internAlways(const std::string& utf8) { return strings_.emplace_back(fromUtf8(utf8)).c_str(); }

  // Reads the type fields shared by parameters and results into one tag. For example, type
  // "double" with "array" and "byReference" both true gives kDouble with the kArray and
  // kByReference bits added.
  TypeDescription declared(const json& object, const std::string& where) {
    static constexpr std::pair<std::string_view, VariantTag> kTypes[] = {
        {"void", variant_tag::kVoid},       {"short", variant_tag::kInteger},   {"long", variant_tag::kLong},
        {"single", variant_tag::kSingle},   {"double", variant_tag::kDouble},   {"boolean", variant_tag::kBoolean},
        {"text", variant_tag::kText},       {"variant", variant_tag::kVariant}, {"object", variant_tag::kDispatch},
        {"unknown", variant_tag::kUnknown},
    };
    const std::string name = text(object, "type", where);
    const auto found =
        std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& t) { return t.first == name; });
    if (found == std::end(kTypes)) damaged(where + ": unknown type \"" + name + "\"");
    VariantTag tag = found->second;
    if (optionalFlag(object, "array", where)) tag |= variant_tag::kArray;
    if (optionalFlag(object, "byReference", where)) tag |= variant_tag::kByReference;
    // Plain void passes because the tag equals kVoid. Void with an array or reference bit no
    // longer equals it, yet its masked type is still void, and that is refused.
    if (tag != variant_tag::kVoid && (tag & variant_tag::kTypeMask) == variant_tag::kVoid)
      damaged(where + ": void cannot be an array or a reference");
    return {tag, intern(optionalText(object, "typeName", where)), intern(optionalText(object, "library", where))};
  }

  void loadFunction(LoadedType& type, const json& function, const std::string& where) {
    if (!function.is_object()) damaged(where + " is not an object");
    FunctionDescription d{};
    d.name = internAlways(text(function, "name", where));
    // From here on errors carry the name as well as the position, for example "type 2 (Shape)
    // member 3 (Move) parameter 1".
    const std::string place = where + " (" + text(function, "name", where) + ")";
    d.id = dispatchId(function, place);
    const std::string invoke = text(function, "invoke", place);
    if (invoke == "method")
      d.invokeKind = invoke_flag::kMethod;
    else if (invoke == "propertyGet")
      d.invokeKind = invoke_flag::kPropertyGet;
    else if (invoke == "propertyPut")
      d.invokeKind = invoke_flag::kPropertyPut;
    else
      damaged(place + ": unknown invoke kind \"" + invoke + "\"");
    auto& parameters = type.parameters_.emplace_back();
    const json& listed = list(function, "parameters", place);
    if (listed.size() > 255) damaged(place + " has too many parameters");
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const json& p = listed[i];
      const std::string at = place + " parameter " + std::to_string(i + 1);
      if (!p.is_object()) damaged(at + " is not an object");
      const TypeDescription t = declared(p, at);
      // Void is accepted by declared because a result may be void, so parameters have to rule it
      // out themselves.
      if (t.tag == variant_tag::kVoid) damaged(at + " cannot be void");
      parameters.push_back({internAlways(text(p, "name", at)), t,
                            flags(p, {{"in", parameter_flag::kIn}, {"out", parameter_flag::kOut}}, at)});
    }
    d.parameterCount = static_cast<uint16_t>(parameters.size());
    // The address is taken after the last parameter is added, since growing the vector could move
    // its elements.
    d.parameters = parameters.empty() ? nullptr : parameters.data();
    d.result = declared(field(function, "result", place), place + " result");
    // The value being put arrives as a parameter, so a put needs at least one.
    if (d.invokeKind == invoke_flag::kPropertyPut && (d.result.tag != variant_tag::kVoid || parameters.empty()))
      damaged(place + ": a property put takes its value and returns nothing");
    // A property's get and put may share an identifier, because their kinds differ. Two members
    // with the same identifier and the same kind would make findFunction return just the first.
    for (const auto& other : type.functions_)
      if (other.id == d.id && other.invokeKind == d.invokeKind) damaged(place + ": its identifier is used twice");
    type.functions_.push_back(d);
  }

  // Reads one type and appends it to types_. A class's interfaces are left for later: its JSON is
  // noted in `classes`, because it may name a type further down the list.
  void loadType(const json& t, uint32_t index, const std::string& where, std::vector<const json*>& classes) {
    if (!t.is_object()) damaged(where + " is not an object");
    auto type = std::make_unique<LoadedType>(*this, index);
    TypeAttributes& a = type->attributes_;
    a.name = internAlways(text(t, "name", where));
    const std::string place = where + " (" + text(t, "name", where) + ")";
    a.id = identifier(t, place);
    // The library's version is the default, so load has to read it before any type. A type's own
    // "version" replaces both numbers.
    a.majorVersion = attributes_.majorVersion;
    a.minorVersion = attributes_.minorVersion;
    if (t.contains("version")) version(t, place, a.majorVersion, a.minorVersion);
    a.flags = flags(t,
                    {{"creatable", type_flag::kCreatable},
                     {"hidden", type_flag::kHidden},
                     {"control", type_flag::kControl},
                     {"dual", type_flag::kDual},
                     {"nonextensible", type_flag::kNonExtensible},
                     {"oleautomation", type_flag::kOleAutomation},
                     {"dispatchable", type_flag::kDispatchable}},
                    place);
    const std::string kind = text(t, "kind", place);
    if (kind == "dispatch") {
      a.kind = TypeKind::Dispatch;
      const json& functions = list(t, "functions", place);
      // The limit keeps the 16-bit functionCount exact.
      if (functions.size() > 0xFFFF) damaged(place + " has too many members");
      for (std::size_t i = 0; i < functions.size(); ++i)
        loadFunction(*type, functions[i], place + " member " + std::to_string(i + 1));
      type->functions_.shrink_to_fit();
      a.functionCount = static_cast<uint16_t>(type->functions_.size());
    } else if (kind == "class") {
      a.kind = TypeKind::Class;
      // This points into the parsed document, which load keeps until the classes are resolved.
      classes.push_back(&t);
    } else {
      damaged(place + ": unknown kind \"" + kind + "\"");
    }
    for (const auto& other : types_)
      if (other->attributes_.id == a.id) damaged(place + ": its identifier is used twice");
    // Each call adds exactly one type or raises, so a type's place in types_ matches the index it
    // was constructed with, which getContainingLibrary reports.
    types_.push_back(std::move(type));
  }

  // A class names the interfaces it implements; they are resolved once every type is read.
  void resolveImplemented(LoadedType& type, const json& t) {
    const std::string place = "type " + toUtf8(type.attributes_.name);
    for (const json& entry : list(t, "implements", place)) {
      if (!entry.is_object()) damaged(place + ": an implemented interface is not an object");
      const std::string name = text(entry, "type", place);
      // The name has to match exactly, case included, unlike the client lookups in getIdsOfNames.
      // Classes are passed over, so a class cannot implement a class.
      const auto found = std::find_if(types_.begin(), types_.end(), [&](const auto& other) {
        return other->attributes_.kind == TypeKind::Dispatch && toUtf8(other->attributes_.name) == name;
      });
      if (found == types_.end()) damaged(place + " implements \"" + name + "\", which is not an interface here");
      type.implemented_.push_back(
          {flags(entry, {{"default", implemented_flag::kDefault}, {"source", implemented_flag::kSource}}, place),
           static_cast<uint32_t>(found - types_.begin())});
    }
    if (type.implemented_.size() > 0xFFFF) damaged(place + " implements too many interfaces");
    type.attributes_.implementedTypeCount = static_cast<uint16_t>(type.implemented_.size());
  }

  void load(std::string_view description) {
    // The nesting limit is tested before anything else is read from the result, so that excessive
    // depth gets its own message and is not reported as invalid JSON.
    const BoundedJson read = parseBoundedJson(description);
    if (read.tooDeep) damaged("it nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    const json& document = read.document;
    if (document.is_discarded()) damaged("it is not JSON");
    if (!document.is_object()) damaged("it is not an object");
    const std::string where = "the library";
    attributes_.name = internAlways(text(document, "name", where));
    attributes_.id = identifier(document, where);
    version(document, where, attributes_.majorVersion, attributes_.minorVersion);
    attributes_.helpString = intern(optionalText(document, "helpString", where));
    if (document.contains("locale")) {
      const json& locale = document["locale"];
      // A negative or fractional locale is not an unsigned number and is refused here, as is one
      // beyond 32 bits.
      if (!locale.is_number_unsigned() || locale.get<uint64_t>() > 0xFFFFFFFFu) damaged("the locale is not a number");
      attributes_.locale = locale.get<uint32_t>();
    }
    attributes_.flags = flags(document,
                              {{"restricted", library_flag::kRestricted},
                               {"control", library_flag::kControl},
                               {"hidden", library_flag::kHidden}},
                              where);
    for (const json& name : list(document, "imports", where)) {
      if (!name.is_string()) damaged("an import is not a name");
      imports_.push_back(internAlways(name.get<std::string>()));
    }
    attributes_.importCount = static_cast<uint16_t>(imports_.size());
    // Taken once the list is complete, because adding an import could move the array.
    attributes_.imports = imports_.empty() ? nullptr : imports_.data();
    const json& types = list(document, "types", where);
    std::vector<const json*> classes;
    for (std::size_t i = 0; i < types.size(); ++i)
      loadType(types[i], static_cast<uint32_t>(i), "type " + std::to_string(i + 1), classes);
    // Classes were noted in the order their types were stored, so the two sequences are walked
    // together. With types dispatch, class, dispatch, class, the second type takes classes[0] and
    // the fourth takes classes[1].
    std::size_t next = 0;
    for (auto& type : types_)
      if (type->attributes_.kind == TypeKind::Class) resolveImplemented(*type, *classes[next++]);
  }

  // Descriptions keep raw pointers to these characters. A deque leaves existing strings in place
  // when it grows; a vector would move them, and short strings that hold their characters inside
  // the object would take the pointers' targets with them.
  std::deque<std::u16string> strings_;
  LibraryAttributes attributes_{};
  std::vector<const char16_t*> imports_;
  // The library owns its types, and they are destroyed with it whatever pointers clients still
  // hold.
  std::vector<std::unique_ptr<LoadedType>> types_;
};

Status LoadedType::queryInterface(const Guid& id, void** out) noexcept {
  if (out == nullptr) return status::kPointer;
  *out = nullptr;
  if (id != Unknown::kId && id != TypeInfo::kId) return status::kNoInterface;
  *out = static_cast<TypeInfo*>(this);
  addRef();
  return status::kOk;
}

uint32_t LoadedType::addRef() noexcept { return library_.addRef(); }
uint32_t LoadedType::release() noexcept { return library_.release(); }

// The first name is a member, and the rest are names of its parameters, whose ids are their
// zero-based positions. For a member Move(x, y), the names "move", "Y", "z" give Move's
// identifier, 1 and kUnknownDispatchId, and the call returns kUnknownName.
Status LoadedType::getIdsOfNames(const char16_t* const* names, uint32_t count, DispatchId* ids) noexcept {
  if (count == 0) return status::kOk;
  if (names == nullptr || ids == nullptr) return status::kPointer;
  // Filling first means that names never matched already hold the unknown id, which the loop below
  // also uses to detect them.
  std::fill(ids, ids + count, kUnknownDispatchId);
  const std::u16string_view member = names[0] ? names[0] : u"";
  const auto found = std::find_if(functions_.begin(), functions_.end(),
                                  [&](const FunctionDescription& f) { return sameNameIgnoringCase(f.name, member); });
  if (found == functions_.end()) return status::kUnknownName;
  ids[0] = found->id;
  Status result = status::kOk;
  for (uint32_t i = 1; i < count; ++i) {
    const std::u16string_view name = names[i] ? names[i] : u"";
    for (uint16_t p = 0; p < found->parameterCount; ++p)
      if (sameNameIgnoringCase(found->parameters[p].name, name)) ids[i] = p;
    if (ids[i] == kUnknownDispatchId) result = status::kUnknownName;
  }
  return result;
}

Status LoadedType::getImplementedType(uint32_t index, uint16_t* flags, TypeInfo** type) noexcept {
  if (flags == nullptr || type == nullptr) return status::kPointer;
  *type = nullptr;
  if (index >= implemented_.size()) return status::kBadIndex;
  *flags = implemented_[index].flags;
  // getTypeInfo also counts the reference that the caller receives.
  return library_.getTypeInfo(implemented_[index].type, type);
}

Status LoadedType::getContainingLibrary(TypeLibrary** library, uint32_t* index) noexcept {
  if (library == nullptr) return status::kPointer;
  // The caller receives a counted reference to the library and has to release it; the index is
  // optional.
  library_.addRef();
  *library = &library_;
  if (index != nullptr) *index = index_;
  return status::kOk;
}

}  // namespace

InterfacePtr<TypeLibrary> loadTypeLibrary(std::string_view description) {
  // adopt takes over the reference the new object starts with; adding another would keep the
  // library from ever being freed.
  return InterfacePtr<TypeLibrary>::adopt(new LoadedTypeLibrary(description));
}

// `kinds` is a mask, so a caller can accept several kinds at once, such as a method or a property
// get. The result belongs to `type` and must not outlive it. A type whose attributes cannot be
// read gives null, like one without the member.
const FunctionDescription* findFunction(TypeInfo& type, DispatchId id, uint16_t kinds) noexcept {
  const TypeAttributes* attributes = nullptr;
  if (failed(type.getAttributes(&attributes))) return nullptr;
  for (uint16_t i = 0; i < attributes->functionCount; ++i) {
    const FunctionDescription* function = nullptr;
    if (succeeded(type.getFunction(i, &function)) && function->id == id && (function->invokeKind & kinds))
      return function;
  }
  return nullptr;
}

// Folds A to Z only, so "MOVE" equals "move" while accented letters must match exactly. Sizes are
// compared first because std::equal reads as many characters from `b` as `a` has.
bool sameNameIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept {
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

}  // namespace tessil::platform
