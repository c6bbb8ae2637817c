// The control's toolbox picture: a 16 x 15 bitmap of 16 colours, kept as a resource.
#pragma once

#include <cstdint>
#include <span>

namespace tessil::control {

inline constexpr uint32_t kToolboxBitmapResourceId = 30000;

/// The bitmap file's bytes (4 bits a pixel, the 16-colour palette).
std::span<const uint8_t> toolboxBitmap() noexcept;

}  // namespace tessil::control
