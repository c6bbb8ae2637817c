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
/// True for a code point that XML 1.0 lets a document hold: tab, line feed, carriage
/// return, and U+0020 on except the surrogates, U+FFFE and U+FFFF.
constexpr bool isXmlCharacter(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}
/// UTF-8 text with each malformed sequence and each code point XML 1.0 does not allow
/// replaced by U+FFFD: text that any document format (SVG, a PDF's strings) can hold.
std::string xmlCharacters(std::string_view utf8);

}  // namespace tessil::platform
