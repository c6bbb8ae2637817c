// A count as the error messages name it: "32,767", with a comma between thousands.
#pragma once

#include <cstddef>
#include <string>

namespace tessil::platform {

inline std::string countText(std::size_t count) {
  std::string digits = std::to_string(count);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace tessil::platform
