// The painting module's one exported function: the painter it offers.
#include "painting/control_painter.h"
#include "painting/painting_entry.h"

namespace {

std::unique_ptr<tessil::host::ControlPictures> createPainter() {
  return std::make_unique<tessil::host::ControlPainter>();
}

constexpr tessil::host::PaintingEntry kEntry{tessil::platform::kBuildVersion, createPainter};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* tessil_painting_entry() { return &kEntry; }
