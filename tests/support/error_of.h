// The number of the runtime error a call raises, for tests that check failures.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/runtime/runtime_error.h"

namespace tessil::testing {

/// The error number `call` raises, or 0 when it returns normally.
inline int32_t errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace tessil::testing
