// The entry points every component library exports, and the resources it carries.
#pragma once

#include <cstdint>

#include "tessil/component/guid.h"
#include "tessil/component/status.h"

namespace tessil::platform {

/// One resource of a library: data of a type ("TYPELIB", "BITMAP", "VERSION") and a number.
struct ResourceEntry {
  const char* type;
  uint32_t id;
  uint32_t size;
  const uint8_t* data;
};

/// All resources of a library, valid while the library is loaded.
struct ResourceDirectory {
  uint32_t count;
  const ResourceEntry* entries;
};

/// The exported names and their signatures. All have C linkage and never throw.
inline constexpr char kRegisterServerEntry[] = "DllRegisterServer";
inline constexpr char kUnregisterServerEntry[] = "DllUnregisterServer";
inline constexpr char kGetClassObjectEntry[] = "DllGetClassObject";
inline constexpr char kCanUnloadNowEntry[] = "DllCanUnloadNow";
inline constexpr char kGetResourceDirectoryEntry[] = "DllGetResourceDirectory";

extern "C" {
/// Writes (or removes) the registration of the library's class and type library.
using RegisterServerEntry = Status (*)();
/// The class factory of `classId`, queried for `interfaceId`; kClassNotAvailable for a
/// class the library does not serve.
using GetClassObjectEntry = Status (*)(const Guid* classId, const Guid* interfaceId, void** object);
/// kOk when no instance, factory or lock of the library is alive, kFalse otherwise.
using CanUnloadNowEntry = Status (*)();
/// The library's resources.
using GetResourceDirectoryEntry = const ResourceDirectory* (*)();
}

}  // namespace tessil::platform
