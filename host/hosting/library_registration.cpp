// Self-registration of the tessil library through its entry points.
#include "host/hosting/library_registration.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/component/call_errors.h"
#include "platform/component/host/component_library.h"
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

// The lock file is looked at after a failed update, since the library reports only a
// status: one that is a folder or that another process still holds is named.
void explainLockFailure(const std::string& registryPath) {
  const std::string lockPath = platform::registryLockPath(registryPath);
  const std::string name = "The registry's lock file " + lockPath;
  std::error_code ignored;
  if (std::filesystem::is_directory(lockPath, ignored))
    platform::raiseError(ErrorNumber::PathFileAccessError, name + " is a folder, not a file");
  const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  if (held)
    platform::raiseError(ErrorNumber::PathFileAccessError,
                         name + " is held by another process, which has not finished in " +
                             platform::patienceText(platform::registryLockPatience()) + "; try again once it is done");
}

// The registry (and the lock's patience) is read before the library changes it, so a damaged
// one is reported by name rather than as the library's bare status; so are a lock that cannot be had and a file
// that cannot be written.
template <typename Change>
void changeRegistration(const std::string& libraryPath, Change change) {
  const platform::Registry registry;
  registry.contents();
  platform::registryLockPatience();
  const auto library = selfRegisteringLibrary(libraryPath);
  const platform::Status status = change(*library);
  if (!platform::failed(status)) return;
  registry.contents();
  explainLockFailure(registry.path());
  try {
    platform::raiseStatus(status);
  } catch (const platform::RuntimeError& error) {
    const auto number = static_cast<ErrorNumber>(error.number());
    if (number == ErrorNumber::BadFileNameOrNumber || number == ErrorNumber::DiskFull ||
        number == ErrorNumber::PermissionDenied || number == ErrorNumber::PathFileAccessError ||
        number == ErrorNumber::PathNotFound)
      platform::raiseError(number, "The registry " + registry.path() + " cannot be written: " + error.description());
    throw;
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
    if (std::filesystem::exists(prefix / folder / "libtessil.so", error))
      return (prefix / folder / "libtessil.so").string();
  return (prefix / TESSIL_INSTALL_LIBDIR / "libtessil.so").string();
}

void registerLibrary(const std::string& libraryPath) {
  changeRegistration(libraryPath, [](const platform::ComponentLibrary& l) { return l.registerServer(); });
}

// The library a registration names, compared as files: the registry holds absolute
// paths, a command line may not.
static bool sameLibrary(const std::string& registered, const std::string& libraryPath) {
  std::error_code error;
  return std::filesystem::equivalent(registered, libraryPath, error);
}

void unregisterLibrary(const std::string& libraryPath) {
  const auto registered = platform::Registry().findProgId(kCurvettaProgId);
  if (!registered)
    platform::raiseError(ErrorNumber::CannotCreateObject,
                         std::string(kCurvettaProgId) + " is not registered in " + platform::registryPath());
  if (!sameLibrary(registered->libraryPath, libraryPath))
    platform::raiseError(ErrorNumber::CannotCreateObject, std::string(kCurvettaProgId) + " is registered from " +
                                                              registered->libraryPath + ", not from " + libraryPath);
  changeRegistration(libraryPath, [](const platform::ComponentLibrary& l) { return l.unregisterServer(); });
}

void awaitRegistryLock(const std::function<void(const std::string& lockPath)>& onWait) {
  const std::string lockPath = platform::registryLockPath(platform::registryPath());
  // Only looked at: a lock file that is missing or wrong is for the update to report.
  const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // A tenth of an update's patience: a second of the 10.
  const auto patience = std::chrono::steady_clock::now() + platform::registryLockPatience() / 10;
  bool free = false;
  while (!free && std::chrono::steady_clock::now() < patience) {
    free = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR);
    if (!free) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(fd);
  if (!free) onWait(lockPath);
}

platform::CreatedObject createCurvetta(const std::string& libraryPath, std::string* used) {
  const auto note = [&](std::string text) {
    if (used) *used = std::move(text);
  };
  // With no registry to read or write (no HOME, or one that does not exist), the control
  // comes from the library itself, as when another library is registered: nothing is made.
  const platform::RegistryLocation location = platform::locateRegistry();
  if (location.path.empty() && !libraryPath.empty()) {
    std::error_code error;
    const auto library = std::filesystem::canonical(libraryPath, error);
    if (error)
      platform::raiseError(ErrorNumber::CannotCreateObject,
                           "No registry (" + location.missing + ") and there is no library " + libraryPath);
    note(library.string() + "; no registry is reachable (" + location.missing + "), so none is read or written");
    return platform::createObject(library.string(), kCurvettaClassId);
  }
  const platform::Registry registry;
  if (libraryPath.empty()) {
    note("the library registered in " + registry.path());
    return platform::createObject(registry, kCurvettaProgId);
  }
  std::error_code error;
  const auto library = std::filesystem::canonical(libraryPath, error);
  const auto registered = registry.findProgId(kCurvettaProgId);
  if (error) {
    if (!registered)
      platform::raiseError(
          ErrorNumber::CannotCreateObject,
          std::string(kCurvettaProgId) + " is not registered and there is no library " + libraryPath + " to register");
    note(registered->libraryPath + ", registered in " + registry.path() + " (" + libraryPath + " is missing)");
    return platform::createObject(registry, kCurvettaProgId);
  }
  if (!registered) {
    registerLibrary(library.string());
    note(library.string() + ", registered now in " + registry.path());
    return platform::createObject(registry, kCurvettaProgId);
  }
  if (sameLibrary(registered->libraryPath, library.string())) {
    note(library.string() + ", registered in " + registry.path());
    // The registration just read, rather than the registry read once more.
    return platform::createObject(registered->libraryPath, registered->classId);
  }
  note(library.string() + ", beside this program; " + registry.path() + " names " + registered->libraryPath +
       " and is left as it is");
  return platform::createObject(library.string(), kCurvettaClassId);
}

}  // namespace tessil::host
