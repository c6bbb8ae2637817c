// A time limit as the error messages name it: "30 seconds", "250 milliseconds".
#pragma once

#include <chrono>
#include <string>

namespace tessil::platform {

/// Whole seconds when the duration is a whole number of them, else milliseconds.
inline std::string durationText(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  if (count == 1000) return "1 second";
  return count % 1000 == 0 ? std::to_string(count / 1000) + " seconds" : std::to_string(count) + " milliseconds";
}

}  // namespace tessil::platform
