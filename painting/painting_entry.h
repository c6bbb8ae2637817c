// The painting module's entry: what the module hands the host that loads it.
#pragma once

#include <memory>

#include "painting/control_pictures.h"
#include "platform/runtime/run_time_module.h"

namespace tessil::host {

/// What the module offers, as it hands itself to the host that loads it.
struct PaintingEntry {
  /// kBuildVersion of the module's build; a host refuses another.
  int version;
  std::unique_ptr<ControlPictures> (*createPainter)();
};

inline constexpr RunTimeModule kPaintingModule{"painting module", "libtessil_painting.so", "tessil_painting_entry"};

}  // namespace tessil::host
