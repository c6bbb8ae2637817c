// The error a typed API call throws, for tests that check failures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "tessil/error.h"

namespace tessil::testing {

/// The error `call` throws, as number and description; {0, ""} when it returns.
inline std::pair<int32_t, std::string> typedErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& error) {
    return {error.number(), error.description()};
  }
  return {0, ""};
}

}  // namespace tessil::testing
