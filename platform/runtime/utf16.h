// UTF-8 and UTF-16 between the host side and the control's strings, and UTF-8 read as code points.
#pragma once

#include <string>
#include <string_view>

namespace tessil::platform {

/// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view text);
/// The code points of UTF-8 text; a malformed sequence reads as U+FFFD.
std::u32string utf8CodePoints(std::string_view text);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

}  // namespace tessil::platform
