// The one error type every failure of the control travels as: a number and a description.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessil::platform {

/// The runtime's error numbers, with the conventional descriptions given by describeError.
enum class ErrorNumber : int32_t {
  InvalidProcedureCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  // A read stopped from another thread (a newer view's) before it ended.
  UserInterrupt = 18,
  TypeMismatch = 13,
  // A fault of our own code that reached the caller (the typed API says what it was).
  InternalError = 51,
  BadFileNameOrNumber = 52,
  DiskFull = 61,
  PermissionDenied = 70,
  PathFileAccessError = 75,
  PathNotFound = 76,
  ObjectVariableNotSet = 91,
  InvalidUseOfNull = 94,
  ControlArrayElementMissing = 340,
  InvalidPropertyValue = 380,
  // A component that is not registered, or whose library cannot be loaded.
  CannotCreateObject = 429,
  ObjectDoesNotSupportMember = 438,
  WrongNumberOfArguments = 450,
  NoCurrentRecord = 3021,
  ItemNotFound = 3265,
  // Raised by a recordset source (a database that fails a query or a connection);
  // the description carries the source's own message.
  RecordsetSourceError = 3146,
};

/// The conventional description of an error number ("Overflow", "No current record.", ...).
std::string describeError(int32_t number);

/// The number of `number`, as error objects and messages give it.
constexpr int32_t errorCode(ErrorNumber number) noexcept { return static_cast<int32_t>(number); }
/// describeError of a number of ours.
inline std::string describeError(ErrorNumber number) { return describeError(errorCode(number)); }
/// "error N: DESCRIPTION", as the hosts print an error they report without a message of its own.
std::string errorLine(ErrorNumber number);

/// A runtime error as the host receives it: number, description and the object that raised it.
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int32_t number, std::string description, std::string source = "tessil");

  int32_t number() const noexcept { return number_; }
  const std::string& description() const noexcept { return description_; }
  const std::string& source() const noexcept { return source_; }

 private:
  int32_t number_;
  std::string description_;
  std::string source_;
};

/// Raises the error with its conventional description. Every error starts here.
[[noreturn]] void raiseError(ErrorNumber number);

/// Raises the error with a description of its own (a database's message, a file's name).
[[noreturn]] void raiseError(ErrorNumber number, std::string description);

/// Raises the error with its conventional description followed by what is at fault:
/// "Overflow: a time axis holds the years 1 to 9999, not 1e+20" (a description's closing
/// full stop left out).
[[noreturn]] void raiseErrorAbout(ErrorNumber number, std::string_view fault);

/// Raises an error another component reported, keeping its source.
[[noreturn]] void raiseError(ErrorNumber number, std::string description, std::string source);

}  // namespace tessil::platform
