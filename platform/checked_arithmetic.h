// Floating-point and 16-bit integer arithmetic with the runtime's checks: every result
// is tested, so no NaN, infinity or wrapped integer ever travels further.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/runtime_error.h"

namespace tessil::platform {

/// Doubles whose every operation is tested the way the runtime tests the floating-point
/// status after a computation: a non-finite operand or result is an invalid operation or
/// an overflow (error 6); a finite value divided by zero is error 11.
namespace fp {

// The common operations are inline: the renderers run them several times per point.

/// Raises error 6 unless `value` is finite; returns it otherwise.
inline double checked(double value) {
  if (!std::isfinite(value)) [[unlikely]]
    raiseError(ErrorNumber::Overflow);
  return value;
}

inline double add(double a, double b) { return checked(checked(a) + checked(b)); }
inline double subtract(double a, double b) { return checked(checked(a) - checked(b)); }
inline double multiply(double a, double b) { return checked(checked(a) * checked(b)); }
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
  constexpr double kSingleOverflow = 0x1.ffffffp+127;
  if (std::fabs(fp::checked(value)) >= kSingleOverflow) [[unlikely]]
    raiseError(ErrorNumber::Overflow);
  return static_cast<float>(value);
}

}  // namespace tessil::platform
