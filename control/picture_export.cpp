// saveGraph: the plot surface's persistent image written as a bitmap file.
#include "control/curvetta_control.h"
#include "platform/export/save_picture.h"
#include "platform/runtime/utf16.h"

namespace tessil::control {

platform::Variant Curvetta::saveGraph(const std::u16string& path) {
  platform::Variant result;
  platform::savePicture(grafico_.image(), platform::toUtf8(path));
  return result;
}

}  // namespace tessil::control
