// The painting module's entry: what the module hands the host that loads it.
#pragma once

#include <memory>

#include "painting/control_pictures.h"
#include "platform/runtime/run_time_module.h"

namespace tessil::host {

/// What the module offers, as it hands itself to the host that loads it.
struct PaintingEntry {
  /// kPaintingEntryVersion of the module's build; a host refuses another.
  int version;
  std::unique_ptr<ControlPictures> (*createPainter)();
};

/// Raised whenever PaintingEntry changes, or the layout of what the module reads of the
/// control it paints (its elements, the plot surface's display list), so a module of
/// another build is refused rather than called through a struct it does not have or left
/// to read objects laid out otherwise.
inline constexpr int kPaintingEntryVersion = 3;
inline constexpr RunTimeModule kPaintingModule{"painting module", "libtessil_painting.so", "tessil_painting_entry",
                                               kPaintingEntryVersion};

}  // namespace tessil::host
