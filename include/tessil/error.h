// The one exception the typed API throws: a runtime error of the control, number and text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tessil/export.h"

namespace tessil {

/// A failed call of the control or of the typed API around it. number() is the runtime's
/// error number (6 "Overflow", 9 "Subscript out of range", 11 "Division by zero", 380
/// "Invalid property value", 429 for a control that cannot be created, the file errors
/// 52 to 76...) and description() its text; what() reads "error N: DESCRIPTION".
class TESSIL_API Error : public std::runtime_error {
 public:
  /// An error with its number and description.
  Error(int32_t number, const std::string& description);
  /// Out of line, so the class has one home library.
  ~Error() override;
  /// Copies number, description and message.
  Error(const Error&) = default;
  /// Copies number, description and message.
  Error& operator=(const Error&) = default;

  /// The runtime error number.
  int32_t number() const noexcept { return number_; }
  /// The error's description, as the control gave it.
  const std::string& description() const noexcept { return description_; }

 private:
  int32_t number_;
  std::string description_;
};

}  // namespace tessil
