// Reading a table of points from CSV text for `curvetta table`.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessil::host {

/// A CSV that cannot be read as a table of points; the message names the line and column.
class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The longest line a table may have, and the longest field.
inline constexpr std::size_t kMaxCsvLineBytes = 1 << 20;
inline constexpr std::size_t kMaxCsvFieldBytes = 4096;

/// The points of a table, in the order drawLinear's point table stores them: x and y of
/// point 1, then of point 2, and so on, so the reading is handed to the control as it is.
struct CsvTable {
  std::vector<std::string> header;  // empty when the file has none
  std::vector<double> points;
  /// The column y was read from, counted from 0 (where x is).
  int yColumn = 1;

  /// The number of points.
  std::size_t size() const noexcept { return points.size() / 2; }
};

/// Reads x from column 0 and y from column `yColumn` (counted from 0) of every data row.
/// Fields are separated by commas (or by semicolons or tabs, when the first row has no comma
/// but has those), may be quoted with '"' (a quoted field may hold line breaks, as RFC 4180
/// has it; the row is then named by the line it starts on), and numbers use '.' for
/// decimals. Blank lines and lines starting with '#' are skipped; a first row that is not
/// all numbers is the header. A UTF-8 byte-order mark at the start is skipped. A field that is not a number raises
/// CsvError "NAME:LINE:COLUMN: ..." (both from 1), quoting at most kQuotedFieldLimit bytes
/// of it with control characters escaped; so do a line longer than kMaxCsvLineBytes and a
/// field longer than kMaxCsvFieldBytes. A data row past the kMostPoints points the control
/// draws raises PointLimitError at once, so memory stays bounded whatever the input.
/// `roomBytes` is memory the caller needs once the table is drawn and freed (a picture's
/// pixels): the table reserves at least that much, so what comes next reuses the pages the
/// table wrote instead of faulting in fresh ones. Pages reserved and never written cost
/// nothing. Room past 8 MB is not reserved. With `gaps`, a missing x or y (an empty field,
/// or NaN in any case) is read as a NaN, which the control draws as a gap.
CsvTable readCsvTable(std::istream& in, const std::string& name, int yColumn = 1, std::size_t roomBytes = 0,
                      bool gaps = false);

/// The same with y from the column whose header is `yColumnName` (see findColumn); CsvError
/// listing the header's names when none matches, or when the file has no header.
CsvTable readCsvTable(std::istream& in, const std::string& name, std::string_view yColumnName,
                      std::size_t roomBytes = 0, bool gaps = false);

/// The same reading, handing each point to `point` as it is read instead of keeping it, so
/// a table of any length is read in bounded memory: the table returned holds the header
/// and y column only. y comes from `yColumnName` when it is not empty, else from `yColumn`.
/// A missing value stays an error: the reduction keeps points, not gaps.
CsvTable readCsvPoints(std::istream& in, const std::string& name, int yColumn, std::string_view yColumnName,
                       const std::function<void(double x, double y)>& point);

}  // namespace tessil::host
