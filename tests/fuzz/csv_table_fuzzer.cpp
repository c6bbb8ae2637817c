// Any bytes as a CSV table: the reader either names what it cannot read or gives points that
// are finite, paired, and read back the same when written out again; a byte-order mark in
// front changes nothing; and the same rows without end stop at the control's limit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>

#include "host/commands/csv_table.h"
#include "host/commands/point_limit.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

tessil::host::CsvTable read(std::istream& in, int yColumn) {
  return tessil::host::readCsvTable(in, "fuzz.csv", yColumn);
}

tessil::host::CsvTable read(const std::string& text, int yColumn) {
  std::istringstream in(text);
  return read(in, yColumn);
}

// The text again and again, for as long as it is read.
class EndlessText final : public std::streambuf {
 public:
  explicit EndlessText(const std::string& text) : text_(text) {}

 protected:
  int_type underflow() override {
    char* start = const_cast<char*>(text_.data());
    setg(start, start, start + text_.size());
    return traits_type::to_int_type(text_.front());
  }

 private:
  const std::string text_;
};

// What a read came to, for comparing two reads: the points and header, or the error.
std::string outcome(const std::string& text, int yColumn) {
  try {
    const auto table = read(text, yColumn);
    std::ostringstream summary;
    summary.precision(17);
    for (const auto& name : table.header) summary << name << '\x1f';
    for (const double value : table.points) summary << value << ',';
    return summary.str();
  } catch (const tessil::host::CsvError& error) {
    return std::string("error ") + error.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the y column, 0 (refused) to 7, and which further checks run.
  const int yColumn = data[0] % 8;
  const bool checkMark = (data[0] & 0x10) != 0;
  const bool checkEndless = (data[0] & 0x20) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (checkMark && !text.starts_with(kByteOrderMark) &&
      outcome(std::string(kByteOrderMark) + text, yColumn) != outcome(text, yColumn))
    __builtin_trap();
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

  // Whole rows of points without a header or a mark, repeated without end, read the same
  // each time: the reader must stop at the first point past the limit, in bounded memory.
  if (checkEndless && text.size() <= 64 && table.header.empty() && text.ends_with('\n') &&
      !text.starts_with(kByteOrderMark)) {
    EndlessText endless(text);
    std::istream in(&endless);
    try {
      read(in, yColumn);
    } catch (const tessil::host::PointLimitError&) {
      return 0;
    } catch (const tessil::host::CsvError&) {
    }
    __builtin_trap();
  }
  return 0;
}
