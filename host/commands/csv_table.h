// Reading a table of points from CSV text for `curvetta table`.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessil::host {

/// A CSV that cannot be read as a table of points; the message names the line and column.
class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CsvTable {
  std::vector<std::string> header;  // empty when the file has none
  std::vector<double> xs;
  std::vector<double> ys;
};

/// Reads x from column 0 and y from column `yColumn` (counted from 0) of every data row.
/// Fields are separated by commas (or by semicolons or tabs, when the first row has no comma
/// but has those), may be quoted with '"', and numbers use '.' for decimals. Blank lines and
/// lines starting with '#' are skipped; a first row that is not all numbers is the header.
/// A field that is not a number raises CsvError "NAME:LINE:COLUMN: ..." (both from 1).
CsvTable readCsvTable(std::istream& in, const std::string& name, int yColumn = 1);

}  // namespace tessil::host
