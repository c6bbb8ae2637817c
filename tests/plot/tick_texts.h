// What the tick tests share: the ticks' texts as UTF-8, for messages that read.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/utf16.h"

namespace tessil::plot {

inline std::vector<std::string> utf8(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(platform::toUtf8(t));
  return out;
}

}  // namespace tessil::plot
