// The message box used when a host has installed none.
#include "platform/runtime/message_box.h"

#include <cstdio>
#include <string>

#include "platform/runtime/utf16.h"

namespace tessil::platform {

int32_t StandardErrorMessageBox::show(std::u16string_view text, int32_t, std::u16string_view caption) {
  const std::string line = toUtf8(caption) + ": " + toUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return kMessageBoxOk;
}

}  // namespace tessil::platform
