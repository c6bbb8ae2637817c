/*
 * Formats a double through a fixed stack buffer.
 */
#include "platform/runtime/exact_number_text.h"

#include <cstdio>

namespace tessil::platform {

std::string exactNumberText(double value) {
  // Longest text is 24 characters plus terminator: -2.2250738585072014e-308.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace tessil::platform
