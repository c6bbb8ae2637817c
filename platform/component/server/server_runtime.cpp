// Registration, the class factory and the unload answer of a component library.
#include "platform/component/server/server_runtime.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/component/call_errors.h"
#include "platform/component/module_usage.h"
#include "platform/component/null_reference.h"
#include "platform/component/resources.h"
#include "platform/component/type_library.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "tessil/component/class_factory.h"

namespace tessil::platform {

namespace {

// Answers a component library's entry points from a single ServerDescriptor, which each call
// receives. Registering and unregistering build the same ClassRegistration from the descriptor,
// the type library resource and the library's file path, then hand it to a Registry. A class
// request produces a ServerFactory, which keeps a reference to the descriptor and makes instances
// through its createInstance pointer. Factory locks are counted in moduleUsage(), which
// canUnloadNow reads too. The entry points are noexcept, so raised errors are turned into statuses
// before they leave.
class ServerFactory final : public ClassFactory, CountedObject {
 public:
  explicit ServerFactory(const ServerDescriptor& server) : server_(server) {}

  Status queryInterface(const Guid& id, void** out) noexcept override {
    if (out == nullptr) return status::kPointer;
    *out = nullptr;
    // The identifier is a reference here, but a caller across the binary interface passes a
    // pointer, so a null one has to be caught before the comparisons read it.
    if (isNullArgument(id)) return status::kPointer;
    if (id != Unknown::kId && id != ClassFactory::kId) return status::kNoInterface;
    *out = static_cast<ClassFactory*>(this);
    addReference();
    return status::kOk;
  }
  uint32_t addRef() noexcept override { return addReference(); }
  uint32_t release() noexcept override { return dropReference(); }

  Status createInstance(Unknown* outer, const Guid& id, void** out) noexcept override {
    if (out == nullptr) return status::kPointer;
    *out = nullptr;
    if (isNullArgument(id)) return status::kPointer;
    if (outer != nullptr) return status::kNoAggregation;
    // This pointer holds the new object for the length of the call. If queryInterface refuses
    // `id`, its release on return drops the reference made here; if it succeeds, the caller's own
    // reference remains.
    InterfacePtr<Unknown> instance;
    ErrorRecord unused;
    const Status made = guardedCall(unused, [&] { instance = server_.createInstance(); });
    if (failed(made)) return made;
    return instance->queryInterface(id, out);
  }

  Status lockServer(bool lock) noexcept override {
    if (lock) {
      moduleUsage().lock();
    } else {
      // An unlock without a matching lock is refused, so it cannot cancel a lock that another
      // client still holds.
      if (moduleUsage().locks() <= 0) return status::kUnexpected;
      moduleUsage().unlock();
    }
    return status::kOk;
  }

 private:
  const ServerDescriptor& server_;
};

// Unlike findResource, this raises when the resource is missing, and a descriptor without a
// resource directory counts as missing. The returned text is a view of the resource data, not a
// copy.
std::string_view requiredResource(const ServerDescriptor& server, std::string_view type, uint32_t id) {
  const auto data = server.resources ? findResource(*server.resources, type, id) : std::nullopt;
  if (!data)
    raiseError(ErrorNumber::PathFileAccessError,
               "The library has no " + std::string(type) + " resource " + std::to_string(id));
  return resourceText(*data);
}

// Registering and unregistering read the same description, so both name the same entries.
template <typename Change>
Status changeRegistration(const ServerDescriptor& server, Change change) noexcept {
  ErrorRecord unused;
  // Opening the registry and building the description both run inside the guard, so their errors
  // become statuses as well. The description is complete before `change` runs: a damaged type
  // library stops either operation before an entry is added or removed.
  return guardedCall(unused, [&] {
    const Registry registry;
    change(registry, registrationOf(server, libraryPathOf(&server)));
  });
}

}  // namespace

std::string progIdOf(const ServerDescriptor& server) {
  return std::string(server.libraryName) + "." + std::string(server.className);
}

ClassRegistration registrationOf(const ServerDescriptor& server, const std::string& libraryPath) {
  ClassRegistration r;
  r.classId = server.classId;
  r.className = server.className;
  r.progId = progIdOf(server);
  r.libraryPath = libraryPath;
  r.threadingModel = server.threadingModel;
  r.control = server.control;
  r.toolboxBitmap = server.toolboxBitmap;
  r.miscStatus = server.miscStatus;

  const auto library = loadTypeLibrary(requiredResource(server, kTypeLibraryResource, server.typeLibrary));
  const LibraryAttributes* attributes = nullptr;
  library->getAttributes(&attributes);
  TypeLibraryRegistration& t = r.typeLibrary;
  t.id = attributes->id;
  t.majorVersion = attributes->majorVersion;
  t.minorVersion = attributes->minorVersion;
  // The loader stores an empty help string as null, so null has to become empty text before the
  // conversion.
  t.name = toUtf8(attributes->name ? attributes->name : u"");
  t.helpString = toUtf8(attributes->helpString ? attributes->helpString : u"");
  t.locale = attributes->locale;
  t.flags = attributes->flags;
  t.resource = server.typeLibrary;
  // Dispatch interfaces are recorded and classes are passed over. Names are converted to strings
  // of their own because the attributes belong to `library`, which is released when this function
  // returns.
  for (uint32_t i = 0; i < library->getTypeInfoCount(); ++i) {
    InterfacePtr<TypeInfo> type;
    library->getTypeInfo(i, type.put());
    const TypeAttributes* a = nullptr;
    type->getAttributes(&a);
    if (a->kind == TypeKind::Dispatch) t.interfaces.push_back({a->id, toUtf8(a->name)});
  }
  return r;
}

std::string libraryPathOf(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0')
    raiseError(ErrorNumber::PathNotFound, "The library cannot find its own file");
  // The error code form reports a failure here instead of throwing a filesystem exception, so
  // callers see the same PathNotFound error as above. Canonical form also resolves symbolic links
  // and relative paths.
  std::error_code error;
  const auto path = std::filesystem::canonical(info.dli_fname, error);
  if (error)
    raiseError(ErrorNumber::PathNotFound, std::string("The library cannot find its own file ") + info.dli_fname);
  return path.string();
}

Status registerServer(const ServerDescriptor& server) noexcept {
  return changeRegistration(server, [](const Registry& registry, const ClassRegistration& r) { registry.add(r); });
}

Status unregisterServer(const ServerDescriptor& server) noexcept {
  return changeRegistration(server, [](const Registry& registry, const ClassRegistration& r) { registry.remove(r); });
}

Status getClassObject(const ServerDescriptor& server, const Guid* classId, const Guid* interfaceId,
                      void** object) noexcept {
  if (object == nullptr) return status::kPointer;
  *object = nullptr;
  if (classId == nullptr || interfaceId == nullptr) return status::kPointer;
  if (*classId != server.classId) return status::kClassNotAvailable;
  ServerFactory* factory = nullptr;
  try {
    factory = new ServerFactory(server);
  } catch (...) {
    // This function is noexcept, so an exception escaping from the allocation would end the
    // process.
    return status::kOutOfMemory;
  }
  const Status found = factory->queryInterface(*interfaceId, object);
  // Gives back the reference the factory was created with. After a successful query the caller's
  // reference keeps it alive; after a refused one nothing does.
  factory->release();
  return found;
}

Status canUnloadNow() noexcept { return moduleUsage().idle() ? status::kOk : status::kFalse; }

}  // namespace tessil::platform
