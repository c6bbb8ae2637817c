// Conversions between the UTF-8 of the host side and the UTF-16 strings of the control.
#pragma once

#include <string>
#include <string_view>

namespace tessil::platform {

/// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view text);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

}  // namespace tessil::platform
