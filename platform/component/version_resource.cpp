// Reading version data.
#include "platform/component/version_resource.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

[[noreturn]] void damaged(const std::string& what) {
  raiseError(ErrorNumber::PathFileAccessError, "The version data is damaged: " + what);
}

// Presence is checked before the value is touched. Negative numbers, fractions and quoted digits
// are refused, and the range is tested at 64 bits, so 65536 fails instead of wrapping to 0.
uint16_t number16(const nlohmann::json& document, const char* name) {
  const auto found = document.find(name);
  if (found == document.end() || !found->is_number_unsigned() || found->get<uint64_t>() > 0xFFFF)
    damaged(std::string("\"") + name + "\" is not a 16-bit number");
  return found->get<uint16_t>();
}

}  // namespace

// Keys match exactly, case included, and the first of duplicates wins. The pointer is valid only
// while `strings` is unchanged.
const std::string* VersionResource::find(std::string_view key) const noexcept {
  for (const auto& [k, v] : strings)
    if (k == key) return &v;
  return nullptr;
}

VersionResource readVersionResource(std::span<const uint8_t> data) {
  // With exceptions turned off, malformed text gives a discarded value, so it ends in the same
  // error as a document of the wrong shape.
  const auto document = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
  if (document.is_discarded() || !document.is_object()) damaged("it is not a JSON object");
  VersionResource version;
  version.language = number16(document, "language");
  version.codePage = number16(document, "codePage");
  const auto strings = document.find("strings");
  if (strings == document.end() || !strings->is_array()) damaged("\"strings\" is not a list");
  for (const auto& entry : *strings) {
    // The size is tested before the two items are indexed.
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string())
      damaged("a string entry is not [KEY, VALUE]");
    version.strings.emplace_back(entry[0].get<std::string>(), entry[1].get<std::string>());
  }
  return version;
}

}  // namespace tessil::platform
