// Floating-point and 16-bit integer arithmetic with the runtime's checks: every result
// is tested, so no NaN, infinity or wrapped integer ever travels further.
#pragma once

#include <cmath>
#include <cstdint>

namespace tessil::platform {

namespace detail {
// The raising half of the checks, kept out of line so the checks themselves inline into
// the loops that draw a curve point by point.
[[noreturn]] void raiseOverflow();
}  // namespace detail

/// Doubles whose every operation is tested the way the runtime tests the floating-point
/// status after a computation: a non-finite operand or result is an invalid operation or
/// an overflow (error 6); a finite value divided by zero is error 11.
namespace fp {

/// Raises error 6 unless `value` is finite; returns it otherwise.
inline double checked(double value) {
  if (!std::isfinite(value)) [[unlikely]]
    detail::raiseOverflow();
  return value;
}

// A non-finite operand of +, - or x always gives a non-finite result (inf - inf and inf x 0
// are NaN), so testing the result alone tests the operands too.
inline double add(double a, double b) { return checked(a + b); }
inline double subtract(double a, double b) { return checked(a - b); }
inline double multiply(double a, double b) { return checked(a * b); }
/// x / 0 with x finite and non-zero: error 11; 0 / 0: error 6 (an invalid operation).
double divide(double a, double b);
/// The runtime's general power of two doubles (not repeated multiplication).
double power(double base, double exponent);

/// Comparisons raise error 6 when either side is not finite, so a NaN never decides a branch.
inline bool less(double a, double b) { return checked(a) < checked(b); }
inline bool greater(double a, double b) { return checked(a) > checked(b); }
inline bool lessOrEqual(double a, double b) { return checked(a) <= checked(b); }

}  // namespace fp

/// 16-bit signed integer arithmetic; a result outside -32768..32767 is error 6.
int16_t addInt16(int16_t a, int16_t b);
int16_t toInt16(int32_t value);
int16_t toInt16(int64_t value);

/// Narrowing to single precision; a finite double beyond the single range is error 6.
inline float toSingle(double value) {
  // The smallest magnitude that rounds to infinity in single precision: the largest
  // single plus half of its last place. Checked before the cast, which is undefined there.
  // NaN fails the comparison as well.
  constexpr double kSingleOverflow = 0x1.ffffffp+127;
  if (!(std::fabs(value) < kSingleOverflow)) [[unlikely]]
    detail::raiseOverflow();
  return static_cast<float>(value);
}

}  // namespace tessil::platform
