// Finding the font file that shows an element's font, through fontconfig.
#pragma once

#include <string>

#include "platform/font.h"

namespace tessil::host {

/// A face in a font file: the file and the face's index in it.
struct FontFile {
  std::string path;
  int index = 0;
  friend bool operator==(const FontFile&, const FontFile&) = default;
};

/// The installed face fontconfig picks for the font's name, weight and slant: for Arial a
/// metric-compatible face (Liberation Sans where it is installed). Error 76 when no font
/// is installed at all.
FontFile matchFont(const platform::Font& font);

}  // namespace tessil::host
