// Floating-point and 16-bit integer arithmetic with the runtime's checks: every result
// is tested, so no NaN, infinity or wrapped integer ever travels further.
#pragma once

#include <cstdint>

namespace tessil::platform {

/// Doubles whose every operation is tested the way the runtime tests the floating-point
/// status after a computation: a non-finite operand or result is an invalid operation or
/// an overflow (error 6); a finite value divided by zero is error 11.
namespace fp {

/// Raises error 6 unless `value` is finite; returns it otherwise.
double checked(double value);

double add(double a, double b);
double subtract(double a, double b);
double multiply(double a, double b);
/// x / 0 with x finite and non-zero: error 11; 0 / 0: error 6 (an invalid operation).
double divide(double a, double b);
/// The runtime's general power of two doubles (not repeated multiplication).
double power(double base, double exponent);

/// Comparisons raise error 6 when either side is not finite, so a NaN never decides a branch.
bool less(double a, double b);
bool greater(double a, double b);
bool lessOrEqual(double a, double b);

}  // namespace fp

/// 16-bit signed integer arithmetic; a result outside -32768..32767 is error 6.
int16_t addInt16(int16_t a, int16_t b);
int16_t toInt16(int32_t value);
int16_t toInt16(int64_t value);

/// Narrowing to single precision; a finite double beyond the single range is error 6.
float toSingle(double value);

}  // namespace tessil::platform
