// Registering the tessil library in the registry, as `curvetta register` and `run` do.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/component/host/object_creation.h"

namespace tessil::host {

/// The tessil library installed with this program: libtessil.so in the installation's
/// library folder beside its bin folder (lib/ or a multiarch lib/x86_64-linux-gnu/).
std::string defaultLibraryPath();

/// The same for the program at `program`: PREFIX/LIBDIR/libtessil.so for PREFIX/bin/NAME,
/// LIBDIR being the installation's library folder, else PREFIX/lib/libtessil.so where only
/// that exists (the build tree).
std::string libraryBesideProgram(const std::filesystem::path& program);

/// Loads the library, checks that its version data marks it as self-registering and has it
/// register itself in platform::registryPath(). A damaged registry, a library that is not
/// a component library and a failed registration raise runtime errors saying so.
void registerLibrary(const std::string& libraryPath);

/// Has the library remove its registration again; error 429 when tessil.Curvetta is not
/// registered from it, which leaves the registry as it is.
void unregisterLibrary(const std::string& libraryPath);

/// Waits a tenth of an update's patience (platform::registryLockPatience: a second of the
/// 10) for another process's update of the registry to finish; when its
/// lock is still held then, calls `onWait` with the lock file's path and returns, leaving
/// the rest of the wait (and the error once it is too long) to the update itself.
void awaitRegistryLock(const std::function<void(const std::string& lockPath)>& onWait);

/// Creates tessil.Curvetta for a command of this program. With no registration, registers
/// `libraryPath` and creates the control through the registry; with a registration of
/// `libraryPath`, through the registry as it is. A registration of another library (a
/// second checkout, an installed copy) is the user's and is left alone: the control comes
/// from `libraryPath` itself, and only when that does not exist from the registered one.
/// With no registry reachable (platform::locateRegistry), the control comes from
/// `libraryPath` too, and nothing is read or written. An empty `libraryPath` uses the
/// registry as it is. `used` receives the library the
/// control came from and why, for --verbose.
platform::CreatedObject createCurvetta(const std::string& libraryPath, std::string* used = nullptr);

}  // namespace tessil::host
