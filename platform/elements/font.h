// The font an element shows its text in.
#pragma once

#include <string>

namespace tessil::platform {

/// The largest font size, in points, that an element accepts.
inline constexpr float kMaxFontSize = 2160.0f;

/// A font as the elements carry it. Every element starts with the control's font.
struct Font {
  std::u16string name = u"Arial";
  float size = 8.25f;
  int weight = 700;
  int charset = 0;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;

  bool bold() const noexcept { return weight >= 700; }
};

/// Raises error 380 unless 0 < size <= kMaxFontSize; returns the size otherwise.
float acceptFontSize(float size);

}  // namespace tessil::platform
