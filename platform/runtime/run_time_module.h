// Modules of this build that a host loads at run time with dlopen: where they are looked for
// and how their entry is checked.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "platform/runtime/build_identity.h"

namespace tessil::host {

/// A module of this build that a host loads on demand, so the libraries it brings are loaded
/// only by the runs that need them. It exports one C function, `const void* ENTRY()`, which
/// answers the module's entry: a struct that begins with an int, the entry's version, which
/// is the kBuildVersion of the module's build (platform/runtime/build_identity.h). The
/// function is declared with that very type in the module, so calling it through a pointer
/// of that type is a call of the function as it is.
struct RunTimeModule {
  /// What the module is, for messages ("painting module").
  std::string_view description;
  /// Its file name ("libtessil_painting.so").
  std::string_view file;
  /// The name of its one exported function.
  const char* entryName;
};

/// Loads `module`'s file, for the process's life (never closed), and returns what its entry
/// answered. The file is looked for in the modules' folder tessil/ below the library folder,
/// as seen from the folder of the program (or library) this code is linked into: in ../lib,
/// in the installed library folder, in that folder itself; then beside that code, and last
/// in the installed library folder. Error 429 when there is none (naming the files tried), when it
/// cannot be loaded, and when its entry is missing or answers another build's version ("is not
/// of this build").
const void* loadRunTimeModule(const RunTimeModule& module);

/// loadRunTimeModule's answer as the module's entry struct, whose first member is `version`.
template <typename Entry>
const Entry& loadModuleEntry(const RunTimeModule& module) {
  static_assert(std::is_standard_layout_v<Entry> && std::is_same_v<decltype(Entry::version), int> &&
                    offsetof(Entry, version) == 0,
                "a module's entry begins with its int version");
  return *static_cast<const Entry*>(loadRunTimeModule(module));
}

}  // namespace tessil::host
