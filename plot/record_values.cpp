// Reading a record's x and y with the runtime's conversions.
#include "plot/record_values.h"

namespace tessil::plot {

namespace {

// x is held in thousandths; the divisor is a 16-bit integer, so a 16-bit field value
// gives a single-precision quotient, as the runtime's division does.
constexpr int16_t kThousandths = 1000;

}  // namespace

double recordX(const platform::Recordset& records) {
  const platform::Variant divisor = platform::Variant::integer(kThousandths);
  return platform::toDouble(platform::divide(records.fields().item(0).value(), divisor));
}

double recordY(const platform::Recordset& records, int16_t col) {
  return platform::toDouble(records.fields().item(col).value());
}

}  // namespace tessil::plot
