// Texts of round tick labels.
#include "plot/tick_text.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace tessil::plot {

namespace {

// Peels decimal digits off the right and puts each in front. The size test comes after the insert,
// so 0 still yields one digit; the sign goes on last, so -12 builds ², then ¹², then ⁻¹².
std::u16string superscript(int value) {
  static constexpr std::array<char16_t, 10> kDigits = {u'⁰', u'¹', u'²', u'³', u'⁴', u'⁵', u'⁶', u'⁷', u'⁸', u'⁹'};
  std::u16string digits;
  for (int rest = std::abs(value);; rest /= 10) {
    digits.insert(digits.begin(), kDigits[static_cast<size_t>(rest % 10)]);
    if (rest < 10) break;
  }
  if (value < 0) digits.insert(digits.begin(), u'⁻');
  return digits;
}

}  // namespace

std::u16string decimalText(int64_t mantissa, int exponent, char16_t decimalSeparator) {
  // Digits of the magnitude as unsigned, so the most negative mantissa has one too.
  const bool negative = mantissa < 0;
  uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(mantissa) : static_cast<uint64_t>(mantissa);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  // Zero leaves before any scaling; with exponent 2 it would otherwise become "000".
  if (digits == u"0") return digits;
  if (exponent >= 0) {
    digits.append(static_cast<size_t>(exponent), u'0');
  } else {
    const auto fraction = static_cast<size_t>(-exponent);
    // Pads until one digit stands before the separator: 5 with exponent -3 has one digit, gains
    // three zeros and becomes "0005", then "0.005".
    if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, u'0');
    digits.insert(digits.size() - fraction, 1, decimalSeparator);
    while (digits.back() == u'0') digits.pop_back();
    // The zero trimming stops at the separator, so zeros of the whole part survive: 10000 with
    // exponent -3 goes "10.000", "10.", "10".
    if (digits.back() == decimalSeparator) digits.pop_back();
  }
  // Added last, since a sign already in place would count as a digit in the padding above.
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

std::u16string powerOfTenText(int exponent) { return u"10" + superscript(exponent); }

std::u16string sharedExponentText(int exponent) { return u"×10" + superscript(exponent); }

// The table ends at 22 because 5^22 is the last power of five that fits a double's 53-bit
// significand.
double powerOfTen(int exponent) {
  static constexpr std::array<double, 23> kExact = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (exponent >= 0 && exponent <= 22) return kExact[static_cast<size_t>(exponent)];
  // Dividing by an exact power rounds once, where multiplying by the inexact 1e-k would not.
  if (exponent < 0 && exponent >= -22) return 1 / kExact[static_cast<size_t>(-exponent)];
  return std::pow(10.0, exponent);
}

}  // namespace tessil::plot
