// The modal message box a host provides; without one the message goes to standard error.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessil::platform {

/// Style 48: the exclamation icon and an OK button alone.
inline constexpr int32_t kMessageBoxExclamation = 48;
/// The answer of an OK button.
inline constexpr int32_t kMessageBoxOk = 1;

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  /// Shows the message and returns once the user has answered, with the button pressed.
  virtual int32_t show(std::u16string_view text, int32_t style, std::u16string_view caption) = 0;
};

/// Writes "CAPTION: TEXT" to standard error and answers OK at once.
class StandardErrorMessageBox : public MessageBoxService {
 public:
  int32_t show(std::u16string_view text, int32_t style, std::u16string_view caption) override;
};

}  // namespace tessil::platform
