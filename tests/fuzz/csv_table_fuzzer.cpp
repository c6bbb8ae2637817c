// Any bytes as a CSV table: the reader either names what it cannot read or gives points that
// are finite, paired, and read back the same when written out again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/commands/csv_table.h"

namespace {

tessil::host::CsvTable read(const std::string& text, int yColumn) {
  std::istringstream in(text);
  return tessil::host::readCsvTable(in, "fuzz.csv", yColumn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the y column, 0 (refused) to 7.
  const int yColumn = data[0] % 8;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  tessil::host::CsvTable table;
  try {
    table = read(text, yColumn);
  } catch (const tessil::host::CsvError& error) {
    if (std::string(error.what()).rfind("fuzz.csv", 0) != 0) __builtin_trap();
    return 0;
  }
  if (table.points.empty() || table.points.size() % 2 != 0) __builtin_trap();
  std::ostringstream copy;
  copy.precision(17);
  for (std::size_t i = 0; i < table.points.size(); i += 2) {
    if (!std::isfinite(table.points[i]) || !std::isfinite(table.points[i + 1])) __builtin_trap();
    copy << table.points[i] << ',' << table.points[i + 1] << '\n';
  }
  const auto again = read(copy.str(), 1);
  if (again.points != table.points || !again.header.empty()) __builtin_trap();
  return 0;
}
