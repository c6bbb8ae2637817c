// Finding and loading the painting module with dlopen.
#include "host/hosting/painting_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

using EntryFunction = const PaintingEntry* (*)();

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

std::vector<std::filesystem::path> candidates() {
  std::vector<std::filesystem::path> places;
  for (const auto& own : ownFolders()) {
    places.push_back(own.parent_path() / "lib" / kPaintingModuleFile);
    places.push_back(own / TESSIL_LIBDIR_FROM_BINDIR / kPaintingModuleFile);
    places.push_back(own / kPaintingModuleFile);
  }
  places.push_back(std::filesystem::path(TESSIL_INSTALL_LIBDIR) / kPaintingModuleFile);
  return places;
}

const PaintingEntry& load() {
  std::string tried;
  for (const auto& place : candidates()) {
    std::error_code error;
    if (!std::filesystem::exists(place, error)) {
      tried += (tried.empty() ? "" : ", ") + place.string();
      continue;
    }
    // Never closed: the pictures, windows and errors it makes may outlive any one caller.
    // Bound lazily: binding every symbol of cairo, X11 and the rest up front costs more
    // than painting a chart, and the module was linked with every symbol resolved.
    void* handle = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      platform::raiseError(platform::ErrorNumber::CannotCreateObject,
                           "Cannot load the painting module " + place.string() + ": " + (why ? why : "unknown error"));
    }
    const auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, kPaintingEntryName));
    const PaintingEntry* module = entry ? entry() : nullptr;
    if (module == nullptr || module->version != kPaintingEntryVersion)
      platform::raiseError(platform::ErrorNumber::CannotCreateObject,
                           "The painting module " + place.string() + " is not of this build");
    return *module;
  }
  platform::raiseError(platform::ErrorNumber::CannotCreateObject, "No painting module; looked for " + tried);
}

}  // namespace

const PaintingEntry& paintingModule() {
  static const PaintingEntry& module = load();
  return module;
}

std::unique_ptr<ControlPictures> createPainter() { return paintingModule().createPainter(); }

std::unique_ptr<ControlView> openWindow(const WindowOptions& options) { return paintingModule().openWindow(options); }

}  // namespace tessil::host
