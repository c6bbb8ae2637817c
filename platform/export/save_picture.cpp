// The picture export service.
#include "platform/export/save_picture.h"

#include "platform/export/bmp_format.h"

namespace tessil::platform {

// Hands replaceFile a callback that streams the picture's BMP encoding through the writer it
// receives, piece by piece.
void savePicture(const Bitmap& picture, const std::string& path, const FileCalls& calls) {
  replaceFile(
      path, [&picture](const PieceWriter& write) { encodeBmp(picture, write); }, calls);
}

}  // namespace tessil::platform
