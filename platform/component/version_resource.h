// A library's version data: one string table for one language and code page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tessil::platform {

/// The version resource number every library carries its version data under.
inline constexpr uint32_t kVersionResourceId = 1;

/// The key whose presence marks a library as self-registering.
inline constexpr char kSelfRegisterKey[] = "OLESelfRegister";

struct VersionResource {
  uint16_t language = 0;
  uint16_t codePage = 0;
  /// Key and value, in the order the resource lists them.
  std::vector<std::pair<std::string, std::string>> strings;

  /// The value of `key`, or null when the table has no such key.
  const std::string* find(std::string_view key) const noexcept;
  bool selfRegistering() const noexcept { return find(kSelfRegisterKey) != nullptr; }
};

/// Reads version data, a JSON document
/// {"language": 3082, "codePage": 1200, "strings": [["KEY", "VALUE"], ...]};
/// anything else raises error 75 saying what is wrong.
VersionResource readVersionResource(std::span<const uint8_t> data);

}  // namespace tessil::platform
