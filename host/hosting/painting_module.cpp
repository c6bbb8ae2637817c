// The painter, from the painting module.
#include "host/hosting/painting_module.h"

namespace tessil::host {

std::unique_ptr<ControlPictures> createPainter() {
  static const PaintingEntry& module = loadModuleEntry<PaintingEntry>(kPaintingModule);
  return module.createPainter();
}

}  // namespace tessil::host
