// CSV rows to points.
#include "host/commands/csv_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "host/commands/column_names.h"
#include "host/commands/point_limit.h"
#include "host/console/printable_text.h"

namespace tessil::host {

namespace {

// Input is read in blocks of this size, so memory does not grow with the file.
constexpr std::size_t kBlockSize = 64 * 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// Whether `row` ends inside a quoted field, by the rules splitQuotedRow reads quotes with:
// a quote opens a field that holds nothing but blanks so far, and "" inside one is a quote.
// Such a row goes on after its line break (RFC 4180).
bool endsInQuotedField(std::string_view row, char delimiter) {
  if (std::memchr(row.data(), '"', row.size()) == nullptr) return false;
  bool inQuotes = false;
  bool blank = true;  // the field so far holds only blanks
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
        ++i;
        blank = false;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        blank = blank && (c == ' ' || c == '\t' || c == '\r');
      }
    } else if (c == '"' && blank) {
      inQuotes = true;
    } else if (c == delimiter) {
      blank = true;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      blank = false;
    }
  }
  return inQuotes;
}

bool parseNumber(std::string_view text, double& value) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "nan" and "inf" too; a table of points has no use for them.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A field that holds no value, which a table read with gaps takes as one: empty, or NaN in
// any case.
bool isMissingValue(std::string_view field) {
  field = trim(field);
  return field.empty() ||
         (field.size() == 3 && (field[0] | 0x20) == 'n' && (field[1] | 0x20) == 'a' && (field[2] | 0x20) == 'n');
}

// A blank a field may have around its number: a space, tab or carriage return that is not
// the delimiter (fields are split at delimiters before they are trimmed).
bool isFieldBlank(char c, char delimiter) { return c != delimiter && (c == ' ' || c == '\t' || c == '\r'); }

// The number at `p` as parseNumber reads a field: blanks, an optional '+', the number, blanks.
// Returns where the blanks after it end, or nullptr when there is no finite number there.
const char* readFieldNumber(const char* p, const char* end, char delimiter, double& value) {
  while (p != end && isFieldBlank(*p, delimiter)) ++p;
  if (p != end && *p == '+') ++p;
  // A delimiter is never part of a number, so the number ends at or before the field's end.
  const auto [after, ec] = std::from_chars(p, end, value);
  if (ec != std::errc() || after == p || !std::isfinite(value)) return nullptr;
  p = after;
  while (p != end && isFieldBlank(*p, delimiter)) ++p;
  return p;
}

// x and y of a row whose first two fields are numbers, read in one pass: the numbers end
// the fields, so no delimiter is searched for, and a row of just the two fields cannot hold
// a quote. The same outcome as readPlainPoint with y in field 1, or false.
bool readFirstTwoFields(std::string_view row, char delimiter, double& x, double& y) {
  const char* const end = row.data() + row.size();
  const char* p = readFieldNumber(row.data(), end, delimiter, x);
  if (p == nullptr || p == end || *p != delimiter) return false;
  p = readFieldNumber(p + 1, end, delimiter, y);
  if (p == nullptr) return false;
  if (p == end) return true;
  // More fields follow: the row is read this way only when none of them has a quote.
  return *p == delimiter && std::memchr(p, '"', static_cast<std::size_t>(end - p)) == nullptr;
}

// x from field 0 and y from field `wanted` of a row without quotes, its fields read in
// place between delimiters. False when the row needs the full reading below (a quote, a
// missing field, a field that is not a number), which also says what is wrong with it.
bool readPlainPoint(std::string_view row, char delimiter, std::size_t wanted, double& x, double& y) {
  if (wanted == 1 && readFirstTwoFields(row, delimiter, x, y)) return true;
  if (std::memchr(row.data(), '"', row.size()) != nullptr) return false;
  const char* p = row.data();
  const char* const end = p + row.size();
  const auto nextField = [&](const char*& fieldEnd) {
    fieldEnd = static_cast<const char*>(std::memchr(p, delimiter, static_cast<std::size_t>(end - p)));
    if (fieldEnd == nullptr) fieldEnd = end;
  };
  const char* fieldEnd = nullptr;
  nextField(fieldEnd);
  if (fieldEnd == end || !parseNumber({p, fieldEnd}, x)) return false;
  for (std::size_t field = 1; field < wanted; ++field) {
    p = fieldEnd + 1;
    nextField(fieldEnd);
    if (fieldEnd == end) return false;
  }
  p = fieldEnd + 1;
  nextField(fieldEnd);
  return parseNumber({p, fieldEnd}, y);
}

char detectDelimiter(std::string_view line) {
  if (line.find(',') != std::string_view::npos) return ',';
  if (line.find(';') != std::string_view::npos) return ';';
  if (line.find('\t') != std::string_view::npos) return '\t';
  return ',';
}

// 'TEXT', short and with its control characters escaped, for a message.
std::string quotedField(std::string_view text) { return "'" + printableText(text, kQuotedFieldLimit) + "'"; }

// The position of the y column called `wanted` in the header; column 0 holds x.
std::size_t headerColumn(const std::vector<std::string>& header, std::string_view wanted, const std::string& name) {
  const auto found = findColumn(header, wanted);
  if (!found) throw CsvError(name + ": " + noSuchColumnMessage("column", wanted, header));
  if (*found == 0)
    throw CsvError(name + ": " + quotedField(header[0]) + " is the x column (column 0); name a column after it for y");
  return *found;
}

// The lines of a stream, read a block at a time; a line keeps any '\r' before its '\n'. A
// byte-order mark before the first line is not part of it.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  enum class Next { Line, End, TooLong };

  Next next(std::string_view& line) {
    for (;;) {
      const std::size_t unsearched = size_ - start_ - searched_;
      const auto* newline =
          unsearched == 0 ? nullptr
                          : static_cast<const char*>(std::memchr(buffer_.get() + start_ + searched_, '\n', unsearched));
      if (newline != nullptr) {
        const auto end = static_cast<std::size_t>(newline - buffer_.get());
        line = std::string_view(buffer_.get() + start_, end - start_);
        lineStart_ = start_;
        lineBroken_ = true;
        start_ = end + 1;
        searched_ = 0;
        return line.size() > kMaxCsvLineBytes ? Next::TooLong : Next::Line;
      }
      searched_ = size_ - start_;
      if (searched_ > kMaxCsvLineBytes) return Next::TooLong;
      if (!fill()) {
        if (start_ >= size_) return Next::End;
        line = std::string_view(buffer_.get() + start_, size_ - start_);
        lineStart_ = start_;
        lineBroken_ = false;
        start_ = size_;
        searched_ = 0;
        return line.size() > kMaxCsvLineBytes ? Next::TooLong : Next::Line;
      }
    }
  }

  /// The line `next` or `extend` returned last, `line`, with its line break and the next
  /// line after it: a row that goes on past a line break. End when no line follows.
  Next extend(std::string_view& line) {
    if (!lineBroken_) return Next::End;
    // Nothing was read since that line was returned, so its bytes are still in place.
    start_ = lineStart_;
    searched_ = line.size() + 1;
    return next(line);
  }

 private:
  // Keeps the unfinished line and appends the next block; false at the end of the input.
  bool fill() {
    if (!in_) return false;
    const std::size_t kept = size_ - start_;
    if (start_ > 0 && kept > 0) std::memmove(buffer_.get(), buffer_.get() + start_, kept);
    size_ = kept;
    start_ = 0;
    if (capacity_ < kept + kBlockSize) grow(kept + kBlockSize);
    in_.read(buffer_.get() + kept, static_cast<std::streamsize>(kBlockSize));
    size_ = kept + static_cast<std::size_t>(in_.gcount());
    if (first_ && size_ >= kByteOrderMark.size()) {
      first_ = false;
      if (std::string_view(buffer_.get(), size_).starts_with(kByteOrderMark)) start_ = kByteOrderMark.size();
    }
    return size_ > kept;
  }

  // Room for `needed` bytes. The buffer is not cleared (only what was read is ever looked
  // at), and it starts with room for a block and the unfinished line before it, so a file
  // of ordinary lines never makes it grow.
  void grow(std::size_t needed) {
    const std::size_t capacity = std::max({needed, 2 * capacity_, 2 * kBlockSize});
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(bigger.get(), buffer_.get(), size_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::istream& in_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t start_ = 0;
  // How much of the unfinished line has been searched for its end already.
  std::size_t searched_ = 0;
  // Where the line returned last starts, and whether a line break ended it.
  std::size_t lineStart_ = 0;
  bool lineBroken_ = false;
  bool first_ = true;
};

// The y column by position, or by header name when `yColumnName` is not empty; each point
// goes to `point(x, y, line)`, and `table` keeps the header and the y column. With `gaps`
// a missing value is a NaN.
template <typename PointSink>
void readTable(std::istream& in, const std::string& name, int yColumn, std::string_view yColumnName, CsvTable& table,
               bool gaps, PointSink&& point) {
  if (yColumnName.empty() && yColumn < 1)
    throw CsvError(name + ": the y column must come after the x column (column 0)");
  auto wanted = static_cast<std::size_t>(yColumn);
  table.yColumn = yColumn;
  bool anyPoint = false;
  char delimiter = 0;
  bool firstRow = true;
  LineReader lines(in);
  std::string_view line;
  std::vector<std::string_view> fields;
  // How many lines of the input the row spans: a row is named by the line it starts on,
  // and the count goes on from the line it ends on.
  int spanned = 1;
  for (int lineNumber = 1;; lineNumber += spanned) {
    spanned = 1;
    const auto where = [&] { return name + ":" + std::to_string(lineNumber); };
    const auto tooLong = [&] {
      return CsvError(where() + ": a line longer than " + std::to_string(kMaxCsvLineBytes) + " bytes");
    };
    const LineReader::Next next = lines.next(line);
    if (next == LineReader::Next::End) break;
    if (next == LineReader::Next::TooLong) throw tooLong();
    std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;
    if (delimiter == 0) delimiter = detectDelimiter(content);

    const auto addPoint = [&](double px, double py) {
      point(px, py, lineNumber);
      anyPoint = true;
    };
    double x = 0, y = 0;
    if (!firstRow && readPlainPoint(content, delimiter, wanted, x, y)) {
      addPoint(x, y);
      continue;
    }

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
      // A quoted field may hold line breaks: the row goes on until its quotes close.
      while (endsInQuotedField(content, delimiter)) {
        const LineReader::Next more = lines.extend(line);
        if (more == LineReader::Next::End) break;
        if (more == LineReader::Next::TooLong) throw tooLong();
        ++spanned;
        content = trim(line);
      }
      quotedFields = splitQuotedRow(content, delimiter, where());
      for (const auto& f : quotedFields) fields.push_back(f.text);
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].size() > kMaxCsvFieldBytes)
        throw CsvError(where() + ":" + std::to_string(i + 1) + ": a field longer than " +
                       std::to_string(kMaxCsvFieldBytes) + " bytes: " + quotedField(fields[i]));

    const bool xIsNumber = parseNumber(fields[0], x);
    if (firstRow && !xIsNumber) {
      for (const auto f : fields) table.header.emplace_back(f);
      firstRow = false;
      if (!yColumnName.empty()) {
        wanted = headerColumn(table.header, yColumnName, name);
        table.yColumn = static_cast<int>(wanted);
      }
      continue;
    }
    if (firstRow && !yColumnName.empty())
      throw CsvError(name + ": no header row to find the column " + quotedField(yColumnName) + " in");
    firstRow = false;
    // Columns are named as --col counts them, from 0; the position after the line counts
    // from 1, as an editor does.
    if (wanted >= fields.size())
      throw CsvError(where() + ": no column " + std::to_string(wanted) +
                     (fields.size() == 1 ? std::string(" (the row has only column 0)")
                                         : " (the row has columns 0 to " + std::to_string(fields.size() - 1) + ")"));
    const auto missing = [gaps](std::string_view field) { return gaps && isMissingValue(field); };
    if (!xIsNumber) {
      if (!missing(fields[0])) throw CsvError(where() + ":1: not a number: " + quotedField(fields[0]));
      x = std::numeric_limits<double>::quiet_NaN();
    }
    if (!parseNumber(fields[wanted], y)) {
      if (!missing(fields[wanted]))
        throw CsvError(where() + ":" + std::to_string(wanted + 1) + ": not a number: " + quotedField(fields[wanted]));
      y = std::numeric_limits<double>::quiet_NaN();
    }
    addPoint(x, y);
  }
  if (in.bad()) throw CsvError(name + ": cannot be read");
  if (!anyPoint) throw CsvError(name + ": no rows of numbers");
}

CsvTable readKept(std::istream& in, const std::string& name, int yColumn, std::string_view yColumnName,
                  std::size_t roomBytes, bool gaps) {
  CsvTable table;
  // The control draws at most 32,767 points: room for them is reserved at once (pages
  // never written cost no memory), so a table that fits is never copied while it grows.
  // Room wanted for later gets a little more: the small allocations made between the
  // table's release and the picture may be carved from the same block. Past 8 MB it is
  // not reserved: the reuse saves at most the table's own half megabyte, and so large a
  // reservation could fail where the reading itself would not.
  constexpr std::size_t kSpareBytes = 64 << 10;
  constexpr std::size_t kMostRoomBytes = 8 << 20;
  const std::size_t laterDoubles =
      roomBytes == 0 || roomBytes > kMostRoomBytes ? 0 : (roomBytes + kSpareBytes) / sizeof(double);
  table.points.reserve(std::max(2 * static_cast<std::size_t>(kMostPoints), laterDoubles));
  readTable(in, name, yColumn, yColumnName, table, gaps, [&](double x, double y, int line) {
    // The first point past the control's limit ends the reading, so memory stays bounded
    // however long the input goes on.
    if (table.size() == static_cast<std::size_t>(kMostPoints)) throw PointLimitError(pointLimitLine(name, line));
    table.points.push_back(x);
    table.points.push_back(y);
  });
  return table;
}

}  // namespace

CsvTable readCsvTable(std::istream& in, const std::string& name, int yColumn, std::size_t roomBytes, bool gaps) {
  return readKept(in, name, yColumn, {}, roomBytes, gaps);
}

CsvTable readCsvTable(std::istream& in, const std::string& name, std::string_view yColumnName, std::size_t roomBytes,
                      bool gaps) {
  if (yColumnName.empty()) throw CsvError(name + ": a column name cannot be empty");
  return readKept(in, name, 1, yColumnName, roomBytes, gaps);
}

CsvTable readCsvPoints(std::istream& in, const std::string& name, int yColumn, std::string_view yColumnName,
                       const std::function<void(double x, double y)>& point) {
  CsvTable table;
  readTable(in, name, yColumnName.empty() ? yColumn : 1, yColumnName, table, false,
            [&point](double x, double y, int) { point(x, y); });
  return table;
}

}  // namespace tessil::host
