// Painting, then one atomic file replacement.
#include "host/hosting/picture_output.h"

#include "host/hosting/picture_elements.h"

namespace tessil::host {

// Encodes the whole picture in memory before the file is touched, so an error while painting
// leaves whatever path held.
void savePicture(ControlPictures& painter, const control::Curvetta& control, const std::string& path,
                 PictureFormat format, int scale, const platform::FileCalls& calls) {
  const auto bytes = painter.encode(elementsOf(control), format, scale);
  platform::replaceFile(path, bytes, calls);
}

}  // namespace tessil::host
