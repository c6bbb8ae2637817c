// Reading a record's x and y with the runtime's conversions.
#include "plot/record_values.h"

namespace tessil::plot {

double xOfField(const platform::Variant& field) {
  // x is held in thousandths; the divisor is a 16-bit integer, so a 16-bit field value
  // gives a single-precision quotient, as the runtime's division does.
  return platform::toDouble(platform::divide(field, platform::Variant::integer(kThousandths)));
}

double recordX(const platform::Recordset& records) { return xOfField(records.fields().item(0).value()); }

double recordY(const platform::Recordset& records, int16_t col) {
  return platform::toDouble(records.fields().item(col).value());
}

}  // namespace tessil::plot
