// The checks behind every computed value of the control.
#include "platform/runtime/checked_arithmetic.h"

#include <cmath>
#include <limits>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace detail {

void raiseOverflow() { raiseError(ErrorNumber::Overflow); }

}  // namespace detail

namespace fp {

double divide(double a, double b) {
  checked(a);
  checked(b);
  if (b == 0.0) raiseError(a == 0.0 ? ErrorNumber::Overflow : ErrorNumber::DivisionByZero);
  return checked(a / b);
}

double power(double base, double exponent) {
  checked(base);
  checked(exponent);
  // 0 raised to a negative power divides by zero, as the runtime reports it.
  if (base == 0.0 && exponent < 0.0) raiseError(ErrorNumber::DivisionByZero);
  return checked(std::pow(base, exponent));
}

}  // namespace fp

int16_t addInt16(int16_t a, int16_t b) { return toInt16(static_cast<int32_t>(a) + b); }

int16_t toInt16(int32_t value) {
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
    raiseError(ErrorNumber::Overflow);
  return static_cast<int16_t>(value);
}

int16_t toInt16(int64_t value) {
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
    raiseError(ErrorNumber::Overflow);
  return static_cast<int16_t>(value);
}

}  // namespace tessil::platform
