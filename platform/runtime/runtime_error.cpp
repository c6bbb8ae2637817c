// Error numbers, their descriptions and the single place they are raised from.
#include "platform/runtime/runtime_error.h"

#include <utility>

namespace tessil::platform {

// Maps error numbers to fixed texts and throws them as RuntimeError. The raising functions differ
// in where the description comes from: this lookup, the caller, or the lookup joined with the
// caller's detail. The lookup takes a plain int32_t, so a number outside the enum is accepted too
// and gets the generic text after the switch.
std::string describeError(int32_t number) {
  switch (static_cast<ErrorNumber>(number)) {
    case ErrorNumber::InvalidProcedureCall:
      return "Invalid procedure call or argument";
    case ErrorNumber::Overflow:
      return "Overflow";
    case ErrorNumber::OutOfMemory:
      return "Out of memory";
    case ErrorNumber::SubscriptOutOfRange:
      return "Subscript out of range";
    case ErrorNumber::DivisionByZero:
      return "Division by zero";
    case ErrorNumber::UserInterrupt:
      return "User interrupt occurred";
    case ErrorNumber::TypeMismatch:
      return "Type mismatch";
    case ErrorNumber::BadFileNameOrNumber:
      return "Bad file name or number";
    case ErrorNumber::DiskFull:
      return "Disk full";
    case ErrorNumber::PermissionDenied:
      return "Permission denied";
    case ErrorNumber::PathFileAccessError:
      return "Path/File access error";
    case ErrorNumber::PathNotFound:
      return "Path not found";
    case ErrorNumber::ObjectVariableNotSet:
      return "Object variable or With block variable not set";
    case ErrorNumber::InvalidUseOfNull:
      return "Invalid use of Null";
    case ErrorNumber::ControlArrayElementMissing:
      return "Control array element doesn't exist";
    case ErrorNumber::InvalidPropertyValue:
      return "Invalid property value";
    case ErrorNumber::CannotCreateObject:
      return "Component can't create object";
    case ErrorNumber::ObjectDoesNotSupportMember:
      return "Object doesn't support this property or method";
    case ErrorNumber::WrongNumberOfArguments:
      return "Wrong number of arguments or invalid property assignment";
    case ErrorNumber::NoCurrentRecord:
      return "No current record.";
    case ErrorNumber::ItemNotFound:
      return "Item not found in this collection.";
    case ErrorNumber::RecordsetSourceError:
      return "Recordset source error.";
    // The runtime's own text is the generic one; the typed API gives what went wrong.
    case ErrorNumber::InternalError:
      break;
  }
  // Reached by InternalError and by numbers without a case, such as 1000. With no default label,
  // compilers can warn when a new enumerator is left out of the switch.
  return "Application-defined or object-defined error";
}

// Overflow gives "error 6: Overflow"; InternalError gives its number, 51, with the generic text.
std::string errorLine(ErrorNumber number) {
  return "error " + std::to_string(errorCode(number)) + ": " + describeError(number);
}

// The base class is initialised first and copies the description, so what() keeps the text after
// the member takes the original by move.
RuntimeError::RuntimeError(int32_t number, std::string description, std::string source)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      source_(std::move(source)) {}

void raiseError(ErrorNumber number) {
  const auto n = static_cast<int32_t>(number);
  throw RuntimeError(n, describeError(n));
}

// The text is used as given, even when empty; describeError is not consulted. The source stays the
// constructor's default, "tessil".
void raiseError(ErrorNumber number, std::string description) {
  throw RuntimeError(static_cast<int32_t>(number), std::move(description));
}

void raiseErrorAbout(ErrorNumber number, std::string_view fault) {
  const auto n = static_cast<int32_t>(number);
  // The recordset library's descriptions end in a full stop, which the fault follows.
  std::string description = describeError(n);
  // NoCurrentRecord with the fault "x" thus reads "No current record: x", not "No current record.:
  // x".
  if (description.ends_with('.')) description.pop_back();
  // The fault is copied into the exception's text, so the viewed characters need not outlive the
  // throw.
  throw RuntimeError(n, description + ": " + std::string(fault));
}

void raiseError(ErrorNumber number, std::string description, std::string source) {
  throw RuntimeError(static_cast<int32_t>(number), std::move(description), std::move(source));
}

}  // namespace tessil::platform
