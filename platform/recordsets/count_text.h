// A count as the error messages name it: "32,767", with a comma between thousands.
#pragma once

#include <cstddef>
#include <string>

namespace tessil::platform {

// Written forward, a digit at a time: GCC 12 warns falsely (-Wrestrict) of the inserts that
// did this where the function is inlined.
inline std::string countText(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  text.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

}  // namespace tessil::platform
