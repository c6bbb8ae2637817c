// Registering the tessil library in the registry, as `curvetta register` and `run` do.
#pragma once

#include <filesystem>
#include <string>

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

/// Has the library remove its registration again.
void unregisterLibrary(const std::string& libraryPath);

/// Registers `libraryPath` when tessil.Curvetta is not registered or is registered from
/// another file; a registration whose library exists is kept when `libraryPath` does not
/// exist. Returns true when it registered.
bool ensureRegistered(const std::string& libraryPath);

}  // namespace tessil::host
