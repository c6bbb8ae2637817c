// Writing a picture of the whole control to a file.
#pragma once

#include <string>

#include "control/curvetta_control.h"
#include "painting/control_pictures.h"
#include "platform/runtime/file_replacement.h"

namespace tessil::host {

/// Paints `control` in `format` at `scale` and writes it to `path` (UTF-8), creating or
/// replacing the file safely (platform::replaceFile): a failure leaves no file behind and an
/// existing one intact. Errors as the painter's and the file replacement's.
void savePicture(ControlPictures& painter, const control::Curvetta& control, const std::string& path,
                 PictureFormat format, int scale, const platform::FileCalls& calls = platform::systemFileCalls());

}  // namespace tessil::host
