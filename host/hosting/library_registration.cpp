// Self-registration of the tessil library through its entry points.
#include "host/hosting/library_registration.h"

#include <filesystem>

#include "platform/component/call_errors.h"
#include "platform/component/component_library.h"
#include "platform/component/registry.h"
#include "platform/component/version_resource.h"
#include "platform/component/resources.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"

namespace tessil::host {

namespace {

using platform::ErrorNumber;

std::shared_ptr<platform::ComponentLibrary> selfRegisteringLibrary(const std::string& libraryPath) {
  auto library = platform::ComponentLibrary::load(libraryPath);
  const auto version = library->resource(platform::kVersionResource, platform::kVersionResourceId);
  if (!version || !platform::readVersionResource(*version).selfRegistering())
    platform::raiseError(ErrorNumber::CannotCreateObject,
                         "The library " + libraryPath + " does not mark itself as self-registering");
  return library;
}

// The registry is read before the library changes it, so a damaged one is reported by name
// rather than as the library's bare status.
template <typename Change>
void changeRegistration(const std::string& libraryPath, Change change) {
  const platform::Registry registry;
  registry.contents();
  const auto library = selfRegisteringLibrary(libraryPath);
  const platform::Status status = change(*library);
  if (platform::failed(status)) {
    registry.contents();
    platform::raiseStatus(status);
  }
}

}  // namespace

std::string defaultLibraryPath() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "libtessil.so";
  return libraryBesideProgram(program);
}

std::string libraryBesideProgram(const std::filesystem::path& program) {
  const auto prefix = program.parent_path().parent_path();
  // The installation's library folder (lib/x86_64-linux-gnu on Debian), then the build
  // tree's lib/; the first that holds the library wins.
  std::error_code error;
  for (const char* folder : {TESSIL_INSTALL_LIBDIR, "lib"})
    if (std::filesystem::exists(prefix / folder / "libtessil.so", error)) return (prefix / folder / "libtessil.so").string();
  return (prefix / TESSIL_INSTALL_LIBDIR / "libtessil.so").string();
}

void registerLibrary(const std::string& libraryPath) {
  changeRegistration(libraryPath, [](const platform::ComponentLibrary& l) { return l.registerServer(); });
}

void unregisterLibrary(const std::string& libraryPath) {
  changeRegistration(libraryPath, [](const platform::ComponentLibrary& l) { return l.unregisterServer(); });
}

bool ensureRegistered(const std::string& libraryPath) {
  std::error_code error;
  const auto library = std::filesystem::canonical(libraryPath, error);
  const auto registered = platform::Registry().findProgId(kCurvettaProgId);
  if (error) {
    if (registered) return false;
    platform::raiseError(ErrorNumber::CannotCreateObject, std::string(kCurvettaProgId) +
                                                              " is not registered and there is no library " +
                                                              libraryPath + " to register");
  }
  if (registered && registered->libraryPath == library.string()) return false;
  registerLibrary(library.string());
  return true;
}

}  // namespace tessil::host
