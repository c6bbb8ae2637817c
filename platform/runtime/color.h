// Colours as the host platform passes them: RGB values and system-colour references.
#pragma once

#include <cstdint>

namespace tessil::platform {

/// A 32-bit colour value: 0x00BBGGRR, or a system-colour reference 0x800000NN.
using OleColor = int32_t;

/// Window background and window text, the plot surface's design colours.
inline constexpr OleColor kSystemWindow = static_cast<OleColor>(0x80000005u);
inline constexpr OleColor kSystemWindowText = static_cast<OleColor>(0x80000008u);
/// Button face and button text, the design colours of the frame, labels and control surface.
inline constexpr OleColor kSystemButtonFace = static_cast<OleColor>(0x8000000Fu);
inline constexpr OleColor kSystemButtonText = static_cast<OleColor>(0x80000012u);

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// True for an RGB value (at most 0xFFFFFF) or a reference to one of the 25 system colours.
bool isValidColor(OleColor color);

/// The colour to paint with; system colours come from the system colour table. A value that
/// is neither an RGB value nor a known system colour is error 380.
Rgb resolveColor(OleColor color);

/// Raises error 380 unless the colour is valid; returns it unchanged otherwise.
OleColor acceptColor(OleColor color);

}  // namespace tessil::platform
