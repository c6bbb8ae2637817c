// The registry of component classes and type libraries: one JSON file per user.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/file_replacement.h"
#include "tessil/component/guid.h"

namespace tessil::platform {

/// Where the registry file is, or why there is none.
struct RegistryLocation {
  /// The file; empty when no registry is reachable.
  std::string path;
  /// Why none is reachable ("HOME is not set"), when `path` is empty.
  std::string missing;
};

/// The registry file: $TESSIL_REGISTRY when set, else registry.json in the tessil folder of
/// the user's data folder ($XDG_DATA_HOME when it is an absolute path, else
/// ~/.local/share). None is reachable when neither TESSIL_REGISTRY nor HOME is set, nor when
/// the folder the data folder would be made in does not exist (HOME, or the parent of
/// $XDG_DATA_HOME): an update makes the folders it needs, never in a path that is not there.
RegistryLocation locateRegistry();

/// locateRegistry()'s file; error 76 saying why when there is none.
std::string registryPath();

/// The lock file beside `registry` that updates hold.
std::string registryLockPath(const std::string& registry);

/// How long an update waits for a lock another process holds before it gives up: 10
/// seconds, or $TESSIL_REGISTRY_LOCK_WAIT seconds when set (a decimal number from 0 to 3600;
/// tests wait a fraction of a second). Error 380 naming the variable for any other value.
std::chrono::milliseconds registryLockPatience();

/// A patience as messages say it: "10 seconds", "0.25 seconds".
std::string patienceText(std::chrono::milliseconds patience);

struct InterfaceRegistration {
  Guid id;
  std::string name;
};

struct TypeLibraryRegistration {
  Guid id;
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
  std::string name;
  std::string helpString;
  uint32_t locale = 0;
  /// library_flag values.
  uint16_t flags = 0;
  /// The resource number of the type library in its library.
  uint32_t resource = 0;
  /// The interfaces the type library describes, registered with it.
  std::vector<InterfaceRegistration> interfaces;
};

/// Everything registering one class of a library records.
struct ClassRegistration {
  Guid classId;
  std::string className;
  std::string progId;
  /// The library that serves the class, an absolute path.
  std::string libraryPath;
  std::string threadingModel;
  bool control = false;
  /// The resource number of the toolbox bitmap in the library.
  uint32_t toolboxBitmap = 0;
  /// The miscellaneous status flags for the content aspect.
  uint32_t miscStatus = 0;
  TypeLibraryRegistration typeLibrary;
};

/// A registered class as a host looks it up.
struct RegisteredClass {
  Guid classId;
  std::string className;
  std::string progId;
  std::string libraryPath;
  std::string threadingModel;
  bool control = false;
};

/// The registry file. Reads need no lock, since every update replaces the whole file
/// atomically (a temporary file, flushed, renamed over it); updates read, change and
/// replace it while holding an exclusive lock on a lock file beside it, so concurrent
/// registrations from several processes each see the others' work. A registry that is not
/// a registry document raises error 75 naming the file, and is never overwritten.
class Registry {
 public:
  explicit Registry(std::string path = registryPath(), const FileCalls& calls = systemFileCalls());

  const std::string& path() const noexcept { return path_; }

  /// Records the class, its programmatic identifier, its type library and the type
  /// library's interfaces, replacing earlier entries with the same identifiers.
  void add(const ClassRegistration& registration) const;
  /// Removes what add wrote for the same registration and nothing else: entries that now
  /// name another library, or a programmatic identifier now given to another class, stay.
  void remove(const ClassRegistration& registration) const;

  /// The class registered under a programmatic identifier, or nothing.
  std::optional<RegisteredClass> findProgId(std::string_view progId) const;

  /// The whole document as JSON text (an empty registry when there is no file).
  std::string contents() const;

 private:
  std::string path_;
  const FileCalls& calls_;
};

}  // namespace tessil::platform
