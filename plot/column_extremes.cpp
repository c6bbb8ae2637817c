// One pass over a field, keeping the running extreme.
#include "plot/column_extremes.h"

#include "platform/recordsets/record_pass.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/runtime_error.h"
#include "plot/record_values.h"

namespace tessil::plot::busquedas {

namespace {

// `replaces(value, extreme)` says whether a value becomes the new running extreme.
template <bool (*replaces)(double, double)>
double columnExtreme(const platform::RecordsetRef& records, int16_t col) {
  // The pass holds its own reference, released on every way out.
  const platform::RecordsetRef held = records;
  if (!held) platform::raiseError(platform::ErrorNumber::ObjectVariableNotSet);
  held->moveFirst();
  platform::RecordPass pass(*held);
  double extreme = recordY(pass, col);
  pass.moveNext();
  const auto take = [&extreme](double value) {
    if (replaces(value, extreme)) extreme = value;
  };
  while (!pass.eof()) {
    // Runs of numbers come straight from kept rows; any other value through recordY.
    pass.forEachNumbers<1>({col}, [&take](const std::array<double, 1>& y) { take(y[0]); });
    if (pass.eof()) break;
    take(recordY(pass, col));
    pass.moveNext();
  }
  return extreme;
}

}  // namespace

double columnMax(const platform::RecordsetRef& records, int16_t col) {
  return columnExtreme<platform::fp::greater>(records, col);
}

double columnMin(const platform::RecordsetRef& records, int16_t col) {
  return columnExtreme<platform::fp::less>(records, col);
}

}  // namespace tessil::plot::busquedas
