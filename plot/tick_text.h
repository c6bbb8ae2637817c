// Texts of round tick labels: exact decimals from an integer and a power of ten, and powers
// of ten in superscript digits.
#pragma once

#include <cstdint>
#include <string>

namespace tessil::plot {

/// The text of `mantissa` x 10^`exponent`, exact to the last digit: `decimalSeparator` only
/// where the value has a fraction (so never a trailing one), a "0" before a separator that
/// would lead, and "-" before a negative value.
std::u16string decimalText(int64_t mantissa, int exponent, char16_t decimalSeparator);

/// "10" and `exponent` in superscript digits: "10⁶", "10⁻³", "10⁰".
std::u16string powerOfTenText(int exponent);

/// The factor a set of labels shares, shown once beside them: "×10⁶".
std::u16string sharedExponentText(int exponent);

/// 10^`exponent` as the nearest double (exact from 10^-22 to 10^22).
double powerOfTen(int exponent);

}  // namespace tessil::plot
