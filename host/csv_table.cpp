// CSV rows to points.
#include "host/csv_table.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tessil::host {

namespace {

// `quoted` remembers that a field opened with a quotation mark, so splitRow leaves its text
// exactly as written instead of trimming it.
struct Field {
  std::string text;
  bool quoted = false;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Walks the row once, with `inQuotes` deciding whether a delimiter splits or is text. The row `a,
// "b,""c"` gives the two fields `a` and `b,"c`. There is at least one field in the result, which
// lets readCsvTable look at fields[0] unchecked.
std::vector<Field> splitRow(std::string_view line, char delimiter, const std::string& where) {
  std::vector<Field> fields;
  Field current;
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      // A doubled quote has to be tested before a single one, which would otherwise end the field;
      // the extra step of `i` skips its second half.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        current.text.push_back('"');
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        current.text.push_back(c);
      }
    } else if (c == '"' && trim(current.text).empty()) {
      // A quote opens a quoted field only when nothing but blanks came before it, and those blanks
      // are dropped.
      inQuotes = true;
      current.quoted = true;
      current.text.clear();
    } else if (c == delimiter) {
      fields.push_back(std::move(current));
      current = {};
    } else {
      current.text.push_back(c);
    }
  }
  // Rows arrive one line at a time, so a quoted field cannot run on into the next line.
  if (inQuotes) throw CsvError(where + ": unterminated quoted field");
  fields.push_back(std::move(current));
  for (auto& f : fields)
    if (!f.quoted) f.text = std::string(trim(f.text));
  return fields;
}

// from_chars takes neither leading blanks nor a plus sign, so both are removed first. The whole
// text must be used up: `1.5x` is refused, as is a value beyond the range of double.
bool parseNumber(std::string_view text, double& value) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "nan" and "inf" too; a table of points has no use for them.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A comma anywhere wins over the others, so `1,5;2` splits at the comma. The first row with
// content decides for the whole table.
char detectDelimiter(std::string_view line) {
  if (line.find(',') != std::string_view::npos) return ',';
  if (line.find(';') != std::string_view::npos) return ';';
  if (line.find('\t') != std::string_view::npos) return '\t';
  return ',';
}

}  // namespace

CsvTable readCsvTable(std::istream& in, const std::string& name, int yColumn) {
  if (yColumn < 1) throw CsvError(name + ": the y column must come after the x column (column 0)");
  CsvTable table;
  char delimiter = 0;
  bool firstRow = true;
  std::string line;
  // Blank and comment lines count too, so the numbers in error messages match the file's own
  // lines.
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    const std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;
    if (delimiter == 0) delimiter = detectDelimiter(content);
    const std::string where = name + ":" + std::to_string(lineNumber);
    const auto fields = splitRow(content, delimiter, where);

    double x = 0, y = 0;
    const bool xIsNumber = parseNumber(fields[0].text, x);
    // Only the first row with content can be a header, and only if its first field is no number;
    // later rows must hold numbers.
    if (firstRow && !xIsNumber) {
      for (const auto& f : fields) table.header.push_back(f.text);
      firstRow = false;
      continue;
    }
    firstRow = false;
    // `yColumn` counts from 0 and messages from 1: with `yColumn` 2, a row of two fields reports
    // no column 3.
    if (static_cast<std::size_t>(yColumn) >= fields.size())
      throw CsvError(where + ": no column " + std::to_string(yColumn + 1) + " (the row has " +
                     std::to_string(fields.size()) + ")");
    if (!xIsNumber) throw CsvError(where + ":1: not a number: '" + fields[0].text + "'");
    if (!parseNumber(fields[static_cast<std::size_t>(yColumn)].text, y))
      throw CsvError(where + ":" + std::to_string(yColumn + 1) + ": not a number: '" +
                     fields[static_cast<std::size_t>(yColumn)].text + "'");
    table.xs.push_back(x);
    table.ys.push_back(y);
  }
  // getline stops the same way at the end of input and at a read error, so this test comes before
  // the one for an empty table.
  if (in.bad()) throw CsvError(name + ": cannot be read");
  if (table.xs.empty()) throw CsvError(name + ": no rows of numbers");
  return table;
}

}  // namespace tessil::host
