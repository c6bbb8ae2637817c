// Finding and loading a run-time module with dlopen, and checking its entry's version.
#include "platform/runtime/run_time_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

using EntryFunction = const void* (*)();

// The folders of the file this code was linked into (a library of a host, as dladdr names
// it) and of the program (dladdr gives the program's name as it was started, which may be
// relative to another folder, so /proc says where it is).
std::vector<std::filesystem::path> ownFolders() {
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownFolders), &info) != 0 && info.dli_fname != nullptr &&
      std::string_view(info.dli_fname).find('/') != std::string_view::npos) {
    const auto file = std::filesystem::canonical(info.dli_fname, error);
    if (!error) folders.push_back(file.parent_path());
  }
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && (folders.empty() || folders.front() != program.parent_path())) folders.push_back(program.parent_path());
  return folders;
}

// The modules lie in tessil/ below the library folder, in the build tree as once installed.
// Seen from a program in bin/, that is tessil/ in ../lib (the build tree, or an installation
// whose library folder is lib) or in the installation's library folder (lib/x86_64-linux-gnu);
// from a library in the library folder (libtessil-chart.so), tessil/ beside it. A module that loads
// another (the painter loading the PDF module) and a package that carries its modules (the
// Python package) find them beside themselves.
std::vector<std::filesystem::path> moduleCandidates(std::string_view file) {
  std::vector<std::filesystem::path> places;
  const auto add = [&](std::filesystem::path place) {
    place = place.lexically_normal();
    for (const auto& seen : places)
      if (seen == place) return;
    places.push_back(std::move(place));
  };
  for (const auto& own : ownFolders()) {
    add(own.parent_path() / "lib" / TESSIL_MODULE_DIR / file);
    add(own / TESSIL_LIBDIR_FROM_BINDIR / TESSIL_MODULE_DIR / file);
    add(own / TESSIL_MODULE_DIR / file);
    add(own / file);
  }
  add(std::filesystem::path(TESSIL_INSTALL_LIBDIR) / TESSIL_MODULE_DIR / file);
  return places;
}

}  // namespace

const void* loadRunTimeModule(const RunTimeModule& module) {
  const std::string name(module.description);
  std::string tried;
  for (const auto& place : moduleCandidates(module.file)) {
    std::error_code error;
    if (!std::filesystem::exists(place, error)) {
      tried += (tried.empty() ? "" : ", ") + place.string();
      continue;
    }
    // Never closed: the pictures, windows and errors it makes may outlive any one caller.
    // Bound lazily: binding every symbol of the libraries it brings up front costs more
    // than painting a chart, and the module was linked with every symbol resolved.
    void* handle = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      platform::raiseError(platform::ErrorNumber::CannotCreateObject,
                           "Cannot load the " + name + " " + place.string() + ": " + (why ? why : "unknown error"));
    }
    const auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, module.entryName));
    // Only the version is read before it is known to match: the rest of another build's
    // entry may be laid out otherwise, and calling through it would crash.
    const void* answer = entry ? entry() : nullptr;
    if (answer == nullptr || *static_cast<const int*>(answer) != platform::kBuildVersion)
      platform::raiseError(platform::ErrorNumber::CannotCreateObject,
                           "The " + name + " " + place.string() + " is not of this build");
    return answer;
  }
  platform::raiseError(platform::ErrorNumber::CannotCreateObject, "No " + name + "; looked for " + tried);
}

}  // namespace tessil::host
