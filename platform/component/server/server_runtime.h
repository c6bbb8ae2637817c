// The work behind a component library's entry points: registration, class factory, unloading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component/interface_ptr.h"
#include "platform/component/registry.h"
#include "tessil/component/entry_points.h"

namespace tessil::platform {

/// What a component library hands the runtime from each of its entry points: the one class
/// it serves, its registration data and its resources.
struct ServerDescriptor {
  std::string_view libraryName;
  std::string_view className;
  Guid classId;
  std::string_view threadingModel;
  bool control;
  /// Miscellaneous status flags for the content aspect.
  uint32_t miscStatus;
  /// Resource numbers of the toolbox bitmap and of the type library.
  uint32_t toolboxBitmap;
  uint32_t typeLibrary;
  const ResourceDirectory* resources;
  /// Makes one instance of the class; may raise a runtime error.
  InterfacePtr<Unknown> (*createInstance)();
};

/// The programmatic identifier: the library name, a dot, the class name.
std::string progIdOf(const ServerDescriptor& server);

/// What registering the server from the library at `libraryPath` records; the type
/// library's identifier, version and interfaces come from its resource.
ClassRegistration registrationOf(const ServerDescriptor& server, const std::string& libraryPath);

/// The absolute path of the library (or program) whose image holds `address`.
std::string libraryPathOf(const void* address);

// The entry points' work. The library's own path is found from the descriptor, which lives
// in it. Failures are returned as statuses (a runtime error as its error status).

/// Registers the server in registryPath().
Status registerServer(const ServerDescriptor& server) noexcept;
/// Removes what registerServer wrote.
Status unregisterServer(const ServerDescriptor& server) noexcept;
/// The class factory for `classId`, queried for `interfaceId`.
Status getClassObject(const ServerDescriptor& server, const Guid* classId, const Guid* interfaceId,
                      void** object) noexcept;
/// kOk when no object of this library lives and no lock is held, kFalse otherwise.
Status canUnloadNow() noexcept;

}  // namespace tessil::platform
