// Shortest round-trip number texts.
#include "host/console/number_text.h"

#include <charconv>
#include <cmath>

namespace tessil::host {

namespace {

// Prints a number at its own precision, so the float 0.1 gives 0.1 and not the 0.10000000149011612
// of its double.
template <typename Number>
std::string shortest(Number value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  // to_chars writes no terminating NUL, so result.ptr marks the end.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string doubleText(double value) { return shortest(value); }

std::string singleText(float value) { return shortest(value); }

}  // namespace tessil::host
