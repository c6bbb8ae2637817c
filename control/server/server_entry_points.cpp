// The four entry points of the tessil library, and its resource directory.
#include "control/server/server_descriptor.h"

// C linkage keeps each name unmangled and default visibility keeps it exported, so that a loader
// can look it up by name.
#define TESSIL_EXPORT extern "C" __attribute__((visibility("default")))

using tessil::control::serverDescriptor;
using tessil::platform::Guid;
using tessil::platform::ResourceDirectory;
using tessil::platform::Status;

TESSIL_EXPORT Status DllRegisterServer() { return tessil::platform::registerServer(serverDescriptor()); }

TESSIL_EXPORT Status DllUnregisterServer() { return tessil::platform::unregisterServer(serverDescriptor()); }

TESSIL_EXPORT Status DllGetClassObject(const Guid* classId, const Guid* interfaceId, void** object) {
  return tessil::platform::getClassObject(serverDescriptor(), classId, interfaceId, object);
}

TESSIL_EXPORT Status DllCanUnloadNow() { return tessil::platform::canUnloadNow(); }

// The directory is a static of server_descriptor.cpp: the caller borrows the pointer and must not
// use it once the library is unloaded.
TESSIL_EXPORT const ResourceDirectory* DllGetResourceDirectory() { return serverDescriptor().resources; }
