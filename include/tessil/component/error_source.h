// The description of an object's last failed call, for clients that call it directly.
#pragma once

#include "tessil/component/exception_info.h"
#include "tessil/component/unknown.h"

namespace tessil::platform {

/// A call through a dual interface returns only a status; the object keeps the runtime error
/// behind its last failure until a client takes it.
class ErrorSource : public Unknown {
 public:
  static constexpr Guid kId = guid("{FE2B8F4F-B8A2-48EF-A74B-121B829D7685}");

  /// Moves the last failure into `info` (which the caller frees with clearExceptionInfo);
  /// kFalse, leaving `info` empty, when no failure is kept.
  virtual Status takeErrorInfo(ExceptionInfo* info) noexcept = 0;

 protected:
  ~ErrorSource() = default;
};

}  // namespace tessil::platform
