// Reading a record's x and y with the runtime's conversions.
#include "plot/record_values.h"

#include "platform/runtime/checked_arithmetic.h"

namespace tessil::plot {

double xOfField(const platform::Variant& field) {
  // x is held in thousandths; the divisor is a 16-bit integer, so a 16-bit field value
  // gives a single-precision quotient, as the runtime's division does.
  return platform::toDouble(platform::divide(field, platform::Variant::integer(kThousandths)));
}

double recordX(const platform::Recordset& records) {
  const platform::Field field = records.fields().item(0);
  // A Long or a Double divided by the 16-bit 1000 is their double quotient, checked as the
  // variant division checks it.
  double number = 0;
  if (field.number(number)) return platform::fp::divide(number, kThousandths);
  return xOfField(field.value());
}

double recordY(const platform::Recordset& records, int16_t col) {
  const platform::Field field = records.fields().item(col);
  double number = 0;
  if (field.number(number)) return number;
  return platform::toDouble(field.value());
}

}  // namespace tessil::plot
