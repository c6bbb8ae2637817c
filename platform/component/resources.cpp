// Resource lookup in a library's resource directory.
#include "platform/component/resources.h"

namespace tessil::platform {

// Scans the directory in order and returns a view of the first entry matching both number and type
// name, without copying its data; entries lacking a type name never match.
std::optional<std::span<const uint8_t>> findResource(const ResourceDirectory& resources, std::string_view type,
                                                     uint32_t id) noexcept {
  for (uint32_t i = 0; i < resources.count; ++i) {
    const ResourceEntry& entry = resources.entries[i];
    if (entry.id == id && entry.type != nullptr && type == entry.type) return std::span(entry.data, entry.size);
  }
  return std::nullopt;
}

}  // namespace tessil::platform
