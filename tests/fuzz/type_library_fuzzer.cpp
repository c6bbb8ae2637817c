// Any bytes as the type-library and version resources of a library (what `curvetta info`
// reads from whatever file it is given): loading either fails with a runtime error or gives
// descriptions that every type information call can walk, and the loaded library goes
// with its last reference.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/interface_ptr.h"
#include "platform/component/module_usage.h"
#include "platform/component/type_library.h"
#include "platform/component/version_resource.h"
#include "platform/runtime/runtime_error.h"
#include "tests/fuzz/fuzz_property.h"

using namespace tessil::platform;

namespace {

using tessil::fuzzing::fail;
using tessil::fuzzing::require;

// The fuzzed bytes go to two independent readers, first the type-library loader and then the
// version-resource reader. A library that loads is walked type by type, and each answer is checked
// against another route to the same thing: identifier, index, name or containing library. A reader
// may also refuse the bytes, but only with the one runtime error accepted here. Interface pointers
// are local to the functions that use them, so the module usage check at the end runs after they
// have let go.
std::u16string_view view(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

void walkType(TypeLibrary& library, TypeInfo& type, uint32_t index) {
  const TypeAttributes* a = nullptr;
  require(type.getAttributes(&a) == status::kOk && a != nullptr, "a type without attributes");
  require(a->name != nullptr, "a type without a name");
  InterfacePtr<TypeInfo> same;
  // Only the status is checked, not which type comes back, so two types that carry the same
  // identifier pass.
  require(library.getTypeInfoOfId(a->id, same.put()) == status::kOk, "a type not found by its identifier");
  InterfacePtr<TypeLibrary> container;
  uint32_t at = 0;
  require(type.getContainingLibrary(container.put(), &at) == status::kOk && container.get() == &library,
          "a type outside its library");
  require(at == index, "a type at another index");

  for (uint16_t i = 0; i < a->functionCount; ++i) {
    const FunctionDescription* f = nullptr;
    require(type.getFunction(i, &f) == status::kOk && f != nullptr && f->name != nullptr, "a member unreadable");
    for (uint16_t p = 0; p < f->parameterCount; ++p) {
      const ParameterDescription& parameter = f->parameters[p];
      require(parameter.name != nullptr, "a parameter without a name");
      (void)view(parameter.type.typeName).size();
      (void)view(parameter.type.libraryName).size();
    }
    // The invoke kind goes with the identifier because the get and put forms of one property can
    // share an identifier.
    require(findFunction(type, f->id, f->invokeKind) != nullptr, "a member not found by its identifier");
    // A name finds the first member of that name, and then the names of its parameters.
    const FunctionDescription* first = nullptr;
    // The search ends at member i at the latest, since a name equals itself, so `first` is never
    // null afterwards. If members 0 and 2 share a name, the pass for member 2 finds member 0, and
    // the lookup below must give member 0's identifier.
    for (uint16_t j = 0; j <= i && first == nullptr; ++j) {
      const FunctionDescription* g = nullptr;
      type.getFunction(j, &g);
      if (sameNameIgnoringCase(view(g->name), view(f->name))) first = g;
    }
    std::vector<const char16_t*> names{f->name};
    // Parameter names belong to the first member of the name, so a later namesake is looked up by
    // its name alone. At most eight parameters join, which makes nine names.
    if (first == f)
      for (uint16_t p = 0; p < f->parameterCount && p < 8; ++p) names.push_back(f->parameters[p].name);
    std::vector<DispatchId> ids(names.size());
    const Status named = type.getIdsOfNames(names.data(), static_cast<uint32_t>(names.size()), ids.data());
    require(named == status::kOk && ids[0] == first->id, "a member's own names are not found");
  }
  const FunctionDescription* past = nullptr;
  // With three members, index 3 is the first invalid one; it must be refused with the out pointer
  // left null.
  require(type.getFunction(a->functionCount, &past) == status::kBadIndex && past == nullptr, "a member past the last");
  const char16_t* stranger[] = {u"no such member", nullptr};
  DispatchId ids[2] = {};
  require(type.getIdsOfNames(stranger, 2, ids) == status::kUnknownName, "a name that is not there was found");

  for (uint16_t i = 0; i <= a->implementedTypeCount; ++i) {
    uint16_t flags = 0;
    InterfacePtr<TypeInfo> implemented;
    const Status got = type.getImplementedType(i, &flags, implemented.put());
    if (i == a->implementedTypeCount) {
      require(got == status::kBadIndex, "an implemented interface past the last");
      continue;
    }
    require(got == status::kOk && implemented, "an implemented interface unreadable");
    const TypeAttributes* ia = nullptr;
    require(implemented->getAttributes(&ia) == status::kOk && ia->kind == TypeKind::Dispatch,
            "a class implements what is not an interface");
  }
}

void loadTypeLibraryFrom(std::string_view description) {
  InterfacePtr<TypeLibrary> library;
  try {
    library = loadTypeLibrary(description);
  } catch (const RuntimeError& error) {
    require(error.number() == 75 && !error.description().empty(), "a damaged type library without its error");
    return;
  }
  const LibraryAttributes* a = nullptr;
  require(library->getAttributes(&a) == status::kOk && a->name != nullptr, "a library without attributes");
  // Measuring the text reads it up to its terminator, so an import name that runs outside its
  // memory is touched here.
  for (uint16_t i = 0; i < a->importCount; ++i) (void)view(a->imports[i]).size();
  const uint32_t count = library->getTypeInfoCount();
  for (uint32_t i = 0; i < count; ++i) {
    InterfacePtr<TypeInfo> type;
    require(library->getTypeInfo(i, type.put()) == status::kOk && type, "a type unreadable");
    walkType(*library, *type, i);
  }
  InterfacePtr<TypeInfo> past;
  require(library->getTypeInfo(count, past.put()) == status::kBadIndex && !past, "a type past the last");
}

// An empty set of strings passes. With a repeated key it is enough that the key is found, because
// the value is not compared.
void readVersionFrom(std::span<const uint8_t> data) {
  try {
    const VersionResource version = readVersionResource(data);
    for (const auto& [key, value] : version.strings) require(version.find(key) != nullptr, "a version key not found");
    (void)version.selfRegistering();
  } catch (const RuntimeError& error) {
    require(error.number() == 75 && !error.description().empty(), "damaged version data without its error");
  }
}

}  // namespace

// The usage check has to come last: both functions have returned by then, and a reference still
// counted was kept by the library code, not by this one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loadTypeLibraryFrom(std::string_view(reinterpret_cast<const char*>(data), size));
  readVersionFrom(std::span(data, size));
  require(moduleUsage().idle(), "a type library outlived its last reference");
  return 0;
}
