// Finding a library's resources: its type library, bitmaps and version data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tessil/component/entry_points.h"

namespace tessil::platform {

inline constexpr std::string_view kTypeLibraryResource = "TYPELIB";
inline constexpr std::string_view kBitmapResource = "BITMAP";
inline constexpr std::string_view kVersionResource = "VERSION";

/// The number a library's (first) type library is kept under.
inline constexpr uint32_t kDefaultTypeLibraryResourceId = 1;

/// The data of resource `type` number `id`, or nothing when the library has none.
std::optional<std::span<const uint8_t>> findResource(const ResourceDirectory& resources, std::string_view type,
                                                     uint32_t id) noexcept;

/// Resource data as text (type libraries and version data are JSON documents).
inline std::string_view resourceText(std::span<const uint8_t> data) noexcept {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace tessil::platform
