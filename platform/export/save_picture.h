// SavePicture: writing a picture to a file in the bitmap format.
#pragma once

#include <string>

#include "platform/elements/bitmap.h"
#include "platform/runtime/file_replacement.h"

namespace tessil::platform {

/// Writes `picture` as a BMP file at `path` (UTF-8), creating or replacing it safely (see
/// replaceFile); whatever the extension of the path, the file is a bitmap.
void savePicture(const Bitmap& picture, const std::string& path, const FileCalls& calls = systemFileCalls());

}  // namespace tessil::platform
