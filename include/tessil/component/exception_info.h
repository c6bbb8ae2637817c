// What a failed call reports besides its status: the runtime error behind it.
#pragma once

#include <cstdint>

#include "tessil/component/status.h"
#include "tessil/component/text.h"

namespace tessil::platform {

/// Filled by a member that failed with a runtime error. The Texts belong to the caller,
/// who frees them with clearExceptionInfo.
struct ExceptionInfo {
  /// The runtime error number (13 for a type mismatch, 6 for an overflow, ...).
  int32_t number;
  /// errorStatus(number): what a dual-interface call of the member returns.
  Status status;
  /// The component that raised the error.
  Text source;
  Text description;
};

inline void clearExceptionInfo(ExceptionInfo& info) noexcept {
  freeText(info.source);
  freeText(info.description);
  info = ExceptionInfo{};
}

}  // namespace tessil::platform
