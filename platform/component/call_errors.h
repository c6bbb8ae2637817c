// Runtime errors and statuses: how a failure crosses a component boundary and back.
#pragma once

#include <new>
#include <optional>

#include "platform/runtime/runtime_error.h"
#include "tessil/component/exception_info.h"
#include "tessil/component/status.h"

namespace tessil::platform {

/// Fills `info` (when not null) with the error's number, status, source and description;
/// what it held before is overwritten, not freed.
void fillExceptionInfo(const RuntimeError& error, ExceptionInfo* info) noexcept;

/// The error an exception information describes.
RuntimeError errorFromExceptionInfo(const ExceptionInfo& info);

/// The error a failed status stands for, as a client of the control reports it:
/// kUnknownName and kMemberNotFound are error 438, kBadParameterCount 450, kTypeMismatch 13,
/// kOverflow 6, an error status its number; `info` (from kException or an error source)
/// wins when given. Any other status is an automation error numbered by the status itself.
RuntimeError errorFromStatus(Status status, const ExceptionInfo* info = nullptr);

/// Raises errorFromStatus(status, info).
[[noreturn]] void raiseStatus(Status status, const ExceptionInfo* info = nullptr);

/// Exception information that frees its texts when it goes.
struct OwnedExceptionInfo {
  ExceptionInfo info{};
  OwnedExceptionInfo() = default;
  OwnedExceptionInfo(const OwnedExceptionInfo&) = delete;
  OwnedExceptionInfo& operator=(const OwnedExceptionInfo&) = delete;
  ~OwnedExceptionInfo() { clearExceptionInfo(info); }
};

/// The last failure of an object's calls, kept for its error source.
class ErrorRecord {
 public:
  /// Keeps the error and returns its status.
  Status keep(const RuntimeError& error) noexcept;
  /// Moves the kept error into `info`; kFalse when there is none.
  Status take(ExceptionInfo* info) noexcept;

 private:
  std::optional<RuntimeError> last_;
};

/// Runs `body` and returns kOk, or the status of what it threw: a runtime error (kept in
/// `record`) becomes its error status, running out of memory kOutOfMemory, anything else
/// kUnexpected. Nothing escapes: this is the boundary of every interface call.
template <typename Body>
Status guardedCall(ErrorRecord& record, Body&& body) noexcept {
  try {
    body();
    return status::kOk;
  } catch (const RuntimeError& error) {
    return record.keep(error);
  } catch (const std::bad_alloc&) {
    return status::kOutOfMemory;
  } catch (...) {
    return status::kUnexpected;
  }
}

}  // namespace tessil::platform
