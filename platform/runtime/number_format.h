// The runtime's number formatting with the pattern "###.###" and its leading-number read.
#pragma once

#include <string>
#include <string_view>

namespace tessil::platform {

/// The one pattern every tick label is written with.
inline constexpr std::u16string_view kTickPattern = u"###.###";

/// Formats `value` with "###.###": correctly rounded to three decimals, every integer digit
/// and no thousands separator, no leading zero before the separator and no trailing zeros
/// after it, the separator always shown (zero is the separator alone), a minus sign before a
/// negative value. `value` must be finite.
std::u16string formatTickNumber(double value, char16_t decimalSeparator);

/// The longest beginning of `text` that forms a number (optional sign, digits, at most one
/// decimal separator, optional exponent), as a double; 0 where there is none. Blanks before
/// the number are skipped.
double readLeadingNumber(std::u16string_view text, char16_t decimalSeparator);

}  // namespace tessil::platform
