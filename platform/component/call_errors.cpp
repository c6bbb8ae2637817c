// Conversions between runtime errors, exception information and statuses.
#include "platform/component/call_errors.h"

#include <cstdio>

#include "platform/runtime/utf16.h"

namespace tessil::platform {

namespace {

// Supplies the text for statuses that errorFromStatus could not turn into a runtime error number;
// the fallback prints the status as eight hexadecimal digits.
std::string statusDescription(Status status) {
  if (status == status::kWrongThread) return "The object was called on a thread other than the one that created it";
  if (status == status::kOutOfMemory) return describeError(static_cast<int32_t>(ErrorNumber::OutOfMemory));
  char text[64];
  std::snprintf(text, sizeof text, "Automation error 0x%08X", static_cast<unsigned>(status));
  return text;
}

}  // namespace

void fillExceptionInfo(const RuntimeError& error, ExceptionInfo* info) noexcept {
  if (info == nullptr) return;
  // Whatever the caller passed is overwritten, not freed: it may not be initialised.
  *info = ExceptionInfo{};
  // Number and status are set before the texts, whose allocation can fail, so they survive the
  // catch below.
  info->number = error.number();
  info->status = errorStatus(error.number());
  try {
    info->source = allocText(fromUtf8(error.source()));
    info->description = allocText(fromUtf8(error.description()));
  } catch (...) {
    // Without memory for the texts the number and status still say what failed.
  }
}

// An empty description is replaced by the standard text for the number, so the resulting error
// still explains itself when the texts could not be allocated.
RuntimeError errorFromExceptionInfo(const ExceptionInfo& info) {
  std::string description = toUtf8(textView(info.description));
  if (description.empty()) description = describeError(info.number);
  return RuntimeError(info.number, std::move(description), toUtf8(textView(info.source)));
}

// Tries the most specific source first: the exception information, then the statuses with a
// conventional error, then a number carried in the status, and last the status itself. For
// example, kTypeMismatch without information becomes error 13.
RuntimeError errorFromStatus(Status status, const ExceptionInfo* info) {
  // A number of 0 means the structure was never filled in, so the status decides instead.
  if (info != nullptr && info->number != 0) return errorFromExceptionInfo(*info);
  const auto conventional = [](ErrorNumber number) {
    const auto n = static_cast<int32_t>(number);
    return RuntimeError(n, describeError(n));
  };
  if (status == status::kUnknownName || status == status::kMemberNotFound)
    return conventional(ErrorNumber::ObjectDoesNotSupportMember);
  if (status == status::kBadParameterCount) return conventional(ErrorNumber::WrongNumberOfArguments);
  if (status == status::kTypeMismatch) return conventional(ErrorNumber::TypeMismatch);
  if (status == status::kOverflow) return conventional(ErrorNumber::Overflow);
  if (status == status::kOutOfMemory) return conventional(ErrorNumber::OutOfMemory);
  if (isErrorStatus(status)) {
    const int32_t number = errorNumberOf(status);
    return RuntimeError(number, describeError(number));
  }
  return RuntimeError(status, statusDescription(status));
}

// The cast to ErrorNumber only transports the number: it may be one without an enumerator, such as
// a raw status.
void raiseStatus(Status status, const ExceptionInfo* info) {
  const RuntimeError error = errorFromStatus(status, info);
  raiseError(static_cast<ErrorNumber>(error.number()), error.description(), error.source());
}

// Returns the error's status whether or not the copy into last_ succeeds.
Status ErrorRecord::keep(const RuntimeError& error) noexcept {
  try {
    last_ = error;
  } catch (...) {
    // Drops any earlier error too, so that take cannot report an old failure as the cause of this
    // one.
    last_.reset();
  }
  return errorStatus(error.number());
}

// Hands an error over once: a second call without a new failure returns kFalse, with info cleared.
Status ErrorRecord::take(ExceptionInfo* info) noexcept {
  if (info == nullptr) return status::kPointer;
  *info = ExceptionInfo{};
  if (!last_) return status::kFalse;
  fillExceptionInfo(*last_, info);
  last_.reset();
  return status::kOk;
}

}  // namespace tessil::platform
