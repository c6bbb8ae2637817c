// "###.###" formatting and the leading-number read that turns a label back into a number.
#include "platform/runtime/number_format.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

std::u16string formatTickNumber(double value, char16_t decimalSeparator) {
  fp::checked(value);
  // to_chars rounds the exact binary value to three decimals, so the text is the correctly
  // rounded one; a double's integer part has at most 309 digits.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 3);
  std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const auto point = digits.find('.');
  std::string_view integerPart = digits.substr(0, point);
  std::string_view fraction = digits.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (integerPart == "0") integerPart = {};

  std::u16string text;
  text.reserve(integerPart.size() + fraction.size() + 2);
  if (value < 0.0) text.push_back(u'-');
  for (char c : integerPart) text.push_back(static_cast<char16_t>(c));
  text.push_back(decimalSeparator);
  for (char c : fraction) text.push_back(static_cast<char16_t>(c));
  return text;
}

double readLeadingNumber(std::u16string_view text, char16_t decimalSeparator) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;

  std::string number;
  auto isDigit = [&](std::size_t k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) number.push_back(static_cast<char>(text[i++]));
  bool sawDigit = false;
  while (isDigit(i)) {
    number.push_back(static_cast<char>(text[i++]));
    sawDigit = true;
  }
  if (i < text.size() && text[i] == decimalSeparator) {
    number.push_back('.');
    ++i;
    while (isDigit(i)) {
      number.push_back(static_cast<char>(text[i++]));
      sawDigit = true;
    }
  }
  if (!sawDigit) return 0.0;
  // An exponent counts only when digits follow it; "2e" reads as 2.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == u'+' || text[k] == u'-')) ++k;
    if (isDigit(k)) {
      number.push_back('e');
      for (std::size_t m = i + 1; m < k; ++m) number.push_back(static_cast<char>(text[m]));
      while (isDigit(k)) number.push_back(static_cast<char>(text[k++]));
    }
  }

  std::string_view s = number;
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    const auto exponentAt = s.find('e');
    const bool tiny = exponentAt != std::string_view::npos && exponentAt + 1 < s.size() && s[exponentAt + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  // A number too large for a double is an overflow, as any other computed value.
  return fp::checked(negative ? -value : value);
}

}  // namespace tessil::platform
