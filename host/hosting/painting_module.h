// The painting module: cairo, fonts, PNG and the X11 window, loaded only when asked for.
#pragma once

#include <memory>
#include <string>

#include "host/hosting/control_pictures.h"
#include "host/hosting/control_view.h"
#include "host/hosting/window_options.h"

namespace tessil::host {

/// What the module offers, as it hands itself to the host that loads it.
struct PaintingEntry {
  /// kPaintingEntryVersion of the module's build; a host refuses another.
  int version;
  std::unique_ptr<ControlPictures> (*createPainter)();
  std::unique_ptr<ControlView> (*openWindow)(const WindowOptions& options);
};

inline constexpr int kPaintingEntryVersion = 1;
/// The module's file name and the name of its one exported function.
inline constexpr const char* kPaintingModuleFile = "libtessil_painting.so";
inline constexpr const char* kPaintingEntryName = "tessil_painting_entry";

/// The module, loaded on the first call and kept for the process's life: painting pulls in
/// cairo, fontconfig, FreeType, libpng and X11, which a host that only saves bitmaps never
/// loads. Looked for in lib/ beside the folder of the program (or library) this code is
/// linked into, in that folder itself, then in the installed library folder. Error 429
/// when it cannot be loaded, naming the files tried.
const PaintingEntry& paintingModule();

/// A painter of whole-control pictures from the module.
std::unique_ptr<ControlPictures> createPainter();
/// A window from the module; errors as WindowHost's.
std::unique_ptr<ControlView> openWindow(const WindowOptions& options);

}  // namespace tessil::host
