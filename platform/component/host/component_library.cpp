// Loading a component library and finding its entry points.
#include "platform/component/host/component_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/component/call_errors.h"
#include "platform/component/resources.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// Opens a shared library, looks up its entry points by name once, and answers later calls through
// the stored function pointers. load checks the path and opens the file, the private constructor
// takes over the handle and resolves the entries, and classFactory and resource then call through
// them. A failure to load ends in cannotLoad, which throws, so the code after each such check can
// rely on it having passed.
[[noreturn]] void cannotLoad(const std::string& why) { raiseError(ErrorNumber::CannotCreateObject, why); }

template <typename Entry>
Entry entryPoint(void* handle, const char* name) {
  // dlsym hands back an object pointer; a function pointer of the entry's type is what it is.
  return reinterpret_cast<Entry>(::dlsym(handle, name));
}

}  // namespace

std::shared_ptr<ComponentLibrary> ComponentLibrary::load(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    cannotLoad("The library " + path + " cannot be found (" + std::strerror(errno) + ")");
  if (!S_ISREG(info.st_mode)) cannotLoad("The library " + path + " is not a file");
  // A path without a slash would make the loader search its folders instead of loading
  // this very file.
  const std::string loadable = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves the library's undefined symbols here, so a missing dependency fails the load
  // with a message instead of breaking a later call. RTLD_LOCAL keeps its exports out of other
  // libraries' symbol lookup, which matters because every component library exports the same entry
  // names.
  void* handle = ::dlopen(loadable.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    cannotLoad("The library " + path + " cannot be loaded: " + (why ? why : "unknown reason"));
  }
  return std::shared_ptr<ComponentLibrary>(new ComponentLibrary(path, handle));
}

ComponentLibrary::ComponentLibrary(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {
  register_ = entryPoint<RegisterServerEntry>(handle_, kRegisterServerEntry);
  unregister_ = entryPoint<RegisterServerEntry>(handle_, kUnregisterServerEntry);
  getClassObject_ = entryPoint<GetClassObjectEntry>(handle_, kGetClassObjectEntry);
  canUnloadNow_ = entryPoint<CanUnloadNowEntry>(handle_, kCanUnloadNowEntry);
  resources_ = entryPoint<GetResourceDirectoryEntry>(handle_, kGetResourceDirectoryEntry);
  // The first absent entry in this order is the one named in the error. resources_ is left out
  // because it is optional: resource() tests it for null.
  const char* missing = register_ == nullptr         ? kRegisterServerEntry
                        : unregister_ == nullptr     ? kUnregisterServerEntry
                        : getClassObject_ == nullptr ? kGetClassObjectEntry
                        : canUnloadNow_ == nullptr   ? kCanUnloadNowEntry
                                                     : nullptr;
  // A constructor that throws never reaches the destructor, so the handle has to be closed here.
  if (missing != nullptr) {
    ::dlclose(handle_);
    cannotLoad("The library " + path_ + " is not a component library: it does not export " + missing);
  }
}

ComponentLibrary::~ComponentLibrary() {
  if (canUnloadNow()) ::dlclose(handle_);
}

InterfacePtr<ClassFactory> ComponentLibrary::classFactory(const Guid& classId) const {
  void* raw = nullptr;
  const Status found = getClassObject_(&classId, &ClassFactory::kId, &raw);
  // The pointer gets its owner before the status is examined, so the raising paths below release
  // it too. A success status with a null pointer is raised as kUnexpected.
  auto factory = InterfacePtr<ClassFactory>::adopt(static_cast<ClassFactory*>(raw));
  if (found == status::kClassNotAvailable)
    cannotLoad("The library " + path_ + " does not serve the class " + guidText(classId));
  if (failed(found) || !factory) raiseStatus(failed(found) ? found : status::kUnexpected);
  return factory;
}

std::optional<std::span<const uint8_t>> ComponentLibrary::resource(std::string_view type, uint32_t id) const noexcept {
  const ResourceDirectory* directory = resources_ != nullptr ? resources_() : nullptr;
  if (directory == nullptr) return std::nullopt;
  return findResource(*directory, type, id);
}

}  // namespace tessil::platform
