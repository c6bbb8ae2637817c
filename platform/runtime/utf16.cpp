// UTF-8 and UTF-16 transcoding.
#include "platform/runtime/utf16.h"

#include <cstdint>

namespace tessil::platform {

namespace {

// Fits one UTF-16 unit but takes three bytes in UTF-8, so replacing a single bad byte can lengthen
// UTF-8 output.
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to U+10FFFF that is not a surrogate, which decodeUtf8 ensures. U+1F600
// less 0x10000 is 0xF600; its upper bits give 0xD83D and its low ten bits 0xDE00.
void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Each byte after the lead carries six bits under the 0x80 marker. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

namespace {

// Calls `take(cp)` for each code point of UTF-8 `text`; a malformed sequence reads as U+FFFD.
template <typename Take>
void decodeUtf8(std::string_view text, Take&& take) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // The length is checked against the remaining text here, so the loop below can index the
    // continuation bytes without a bound of its own.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      take(kReplacement);
      ++i;
      continue;
    }
    // The shift leaves just the lead's payload bits: 0x1F for length 2, 0x0F for 3 and 0x07 for 4.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms too: C0 80 decodes to 0, below the two-byte minimum of 0x80.
    if (!valid || cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      take(kReplacement);
      // Only one byte is skipped, so valid text right after a broken sequence survives. E2 82 41
      // reads as two replacements and then 'A'.
      ++i;
      continue;
    }
    take(cp);
    i += static_cast<std::size_t>(length);
  }
}

}  // namespace

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  // One unit per input byte is an upper bound, since even a four-byte sequence yields just two
  // units.
  out.reserve(text.size());
  decodeUtf8(text, [&](char32_t cp) { appendUtf16(out, cp); });
  return out;
}

std::u32string utf8CodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  decodeUtf8(text, [&](char32_t cp) { out.push_back(cp); });
  return out;
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A high surrogate counts only with a low one directly after it; the bound test comes before
    // the read of text[i + 1]. Any other surrogate falls to the replacement branch, and the unit
    // after it is handled on its own.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::string xmlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  decodeUtf8(utf8, [&out](char32_t cp) { appendUtf8(out, isXmlCharacter(cp) ? cp : kReplacement); });
  return out;
}

}  // namespace tessil::platform
