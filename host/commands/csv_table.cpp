// CSV rows to points.
#include "host/commands/csv_table.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tessil::host {

namespace {

// Input is read in blocks of this size, so memory does not grow with the file.
constexpr std::size_t kBlockSize = 64 * 1024;

struct Field {
  std::string text;
  bool quoted = false;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The full reading of a row, quotes and all; rows without quotes take the quicker way below.
std::vector<Field> splitQuotedRow(std::string_view line, char delimiter, const std::string& where) {
  std::vector<Field> fields;
  Field current;
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        current.text.push_back('"');
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        current.text.push_back(c);
      }
    } else if (c == '"' && trim(current.text).empty()) {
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
  if (inQuotes) throw CsvError(where + ": unterminated quoted field");
  fields.push_back(std::move(current));
  for (auto& f : fields)
    if (!f.quoted) f.text = std::string(trim(f.text));
  return fields;
}

bool parseNumber(std::string_view text, double& value) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "nan" and "inf" too; a table of points has no use for them.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

char detectDelimiter(std::string_view line) {
  if (line.find(',') != std::string_view::npos) return ',';
  if (line.find(';') != std::string_view::npos) return ';';
  if (line.find('\t') != std::string_view::npos) return '\t';
  return ',';
}

// The lines of a stream, read a block at a time; a line keeps any '\r' before its '\n'.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  bool next(std::string_view& line) {
    for (;;) {
      const auto newline = buffer_.find('\n', start_);
      if (newline != std::string::npos) {
        line = std::string_view(buffer_).substr(start_, newline - start_);
        start_ = newline + 1;
        return true;
      }
      if (!fill()) {
        if (start_ >= buffer_.size()) return false;
        line = std::string_view(buffer_).substr(start_);
        start_ = buffer_.size();
        return true;
      }
    }
  }

 private:
  // Keeps the unfinished line and appends the next block; false at the end of the input.
  bool fill() {
    if (!in_) return false;
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kBlockSize);
    in_.read(buffer_.data() + kept, static_cast<std::streamsize>(kBlockSize));
    buffer_.resize(kept + static_cast<std::size_t>(in_.gcount()));
    return buffer_.size() > kept;
  }

  std::istream& in_;
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace

CsvTable readCsvTable(std::istream& in, const std::string& name, int yColumn) {
  if (yColumn < 1) throw CsvError(name + ": the y column must come after the x column (column 0)");
  const auto wanted = static_cast<std::size_t>(yColumn);
  CsvTable table;
  char delimiter = 0;
  bool firstRow = true;
  LineReader lines(in);
  std::string_view line;
  std::vector<std::string_view> fields;
  for (int lineNumber = 1; lines.next(line); ++lineNumber) {
    const std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;
    if (delimiter == 0) delimiter = detectDelimiter(content);
    const auto where = [&] { return name + ":" + std::to_string(lineNumber); };

    // A row without quotes is its fields between delimiters, each trimmed, read in place.
    std::vector<Field> quotedFields;
    fields.clear();
    if (content.find('"') == std::string_view::npos) {
      std::size_t start = 0;
      for (;;) {
        const auto end = content.find(delimiter, start);
        fields.push_back(trim(content.substr(start, end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
      }
    } else {
      quotedFields = splitQuotedRow(content, delimiter, where());
      for (const auto& f : quotedFields) fields.push_back(f.text);
    }

    double x = 0, y = 0;
    const bool xIsNumber = parseNumber(fields[0], x);
    if (firstRow && !xIsNumber) {
      for (const auto f : fields) table.header.emplace_back(f);
      firstRow = false;
      continue;
    }
    firstRow = false;
    if (wanted >= fields.size())
      throw CsvError(where() + ": no column " + std::to_string(yColumn + 1) + " (the row has " +
                     std::to_string(fields.size()) + ")");
    if (!xIsNumber) throw CsvError(where() + ":1: not a number: '" + std::string(fields[0]) + "'");
    if (!parseNumber(fields[wanted], y))
      throw CsvError(where() + ":" + std::to_string(yColumn + 1) + ": not a number: '" + std::string(fields[wanted]) +
                     "'");
    table.xs.push_back(x);
    table.ys.push_back(y);
  }
  if (in.bad()) throw CsvError(name + ": cannot be read");
  if (table.xs.empty()) throw CsvError(name + ": no rows of numbers");
  return table;
}

}  // namespace tessil::host
