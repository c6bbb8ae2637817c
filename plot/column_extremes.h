// busquedas: the largest and the smallest value of one field over all records.
#pragma once

#include <cstdint>

#include "platform/recordsets/recordset.h"

namespace tessil::plot::busquedas {

/// The largest value of field `col` (converted to a double) over all records, visited
/// once each from the first. Leaves the recordset past its last record; a failure leaves
/// it on the record where it happened (3021 without records, 3265 for no such field, the
/// conversion's error for a value that is not a number).
double columnMax(const platform::RecordsetRef& records, int16_t col);

/// The smallest value of field `col`, found the same way as columnMax.
double columnMin(const platform::RecordsetRef& records, int16_t col);

}  // namespace tessil::plot::busquedas
