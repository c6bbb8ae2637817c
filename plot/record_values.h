// The x and y of the current record of a recordset plot.
#pragma once

#include <cstdint>

#include "platform/recordsets/record_pass.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/recordsets/recordset.h"

namespace tessil::plot {

/// Field 0 of the current record divided by the 16-bit integer 1000 with the runtime's
/// variant division, then converted to a double: the x of the record.
double recordX(const platform::Recordset& records);

/// Field `col` of the current record converted to a double: the y of the record.
double recordY(const platform::Recordset& records, int16_t col);

/// The x a record with this field 0 has (as recordX reads it).
double xOfField(const platform::Variant& field);

/// The divisor of field 0.
inline constexpr int16_t kThousandths = 1000;

/// The x of a record whose field 0 is a Long or a Double of this value: divided by the
/// non-zero 1000, the checked quotient, as fp::divide gives it.
inline double xOfNumber(double field) { return platform::fp::checked(field / kThousandths); }

/// recordX of the current record of a pass.
inline double recordX(platform::RecordPass& pass) {
  double number = 0;
  if (pass.number(0, number)) return xOfNumber(number);
  return recordX(pass.records());
}

/// recordY of the current record of a pass.
inline double recordY(platform::RecordPass& pass, int16_t col) {
  double number = 0;
  if (pass.number(col, number)) return number;
  return recordY(pass.records(), col);
}

}  // namespace tessil::plot
