// CSV tables of points and command-line colours.
#include "host/commands/csv_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "host/commands/point_limit.h"

namespace tessil::host {
namespace {

CsvTable read(const std::string& text, int yColumn = 1) {
  std::istringstream in(text);
  return readCsvTable(in, "points.csv", yColumn);
}

std::string errorOf(const std::string& text, int yColumn = 1) {
  try {
    read(text, yColumn);
  } catch (const CsvError& e) {
    return e.what();
  }
  return "";
}

TEST(CsvTable, ReadsRowsAroundHeadersBlankLinesAndComments) {
  const auto table = read(
      "# readings of the day\n"
      "time, \"pressure, kPa\", temperature\r\n"
      "\n"
      "0, 101.3, 20\n"
      "  # a pause\n"
      "1.5,101.1,21.25\n"
      "+2e1 , \"99\" , -3\n");
  EXPECT_EQ(table.header, (std::vector<std::string>{"time", "pressure, kPa", "temperature"}));
  EXPECT_EQ(table.points, (std::vector<double>{0, 101.3, 1.5, 101.1, 20, 99}));
  EXPECT_EQ(read("0,1,2\n3,4,5\n", 2).points, (std::vector<double>{0, 2, 3, 5}));
  EXPECT_EQ(read("x;y\n1;2\n").points, (std::vector<double>{1, 2}));
  EXPECT_EQ(read("1\t2\n").points, (std::vector<double>{1, 2}));
  // The last line needs no line end, however the blocks of the reading fall.
  EXPECT_EQ(read("x,y\n1,2\n3,4").points, (std::vector<double>{1, 2, 3, 4}));
  const std::string longRows = "x,y\n" + std::string(70000, '#') + "\n1,2\n" + std::string(70000, ' ') + "3,4";
  EXPECT_EQ(read(longRows).points, (std::vector<double>{1, 2, 3, 4}));
  // Rows read in place and rows that need the full reading give the same points.
  EXPECT_EQ(read("x,y\n 1 ,\t2\r\n\"3\",4,extra\n5,6,\"q\"\n").points, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// Every field of `row` in quotes, which takes the full reading of a row.
std::string quoted(const std::string& row, char delimiter) {
  std::string out = "\"";
  for (const char c : row) out += c == delimiter ? std::string("\"") + delimiter + "\"" : std::string(1, c);
  return out + "\"";
}

TEST(CsvTable, RowsReadInOnePassGiveWhatTheFullReadingGives) {
  // The first two fields of a row are read in one pass; each row's points must be those of
  // the same row with every field quoted, and a row the pass refuses must fail alike.
  struct Case {
    const char* row;
    char delimiter;
  } cases[] = {
      {"1,2", ','},      {" 1.5 ,\t-2e3\r", ','}, {"+7,+.5", ','}, {"1e-300,5.", ','}, {"0x1,2", ','},
      {"1,2,3,4", ','},  {"1,2,,", ','},          {"1 2,3", ','},  {"1,2e", ','},      {"1,+-2", ','},
      {"1,--2", ','},    {"1;2;x", ';'},          {"1\t 2", '\t'}, {"1\t\t2", '\t'},   {"1,1e400", ','},
      {"1e-400,2", ','}, {"1,nan", ','},          {"1,2 ,", ','},  {",1,2", ','},      {"1,", ','},
  };
  for (const auto& c : cases) {
    const std::string header = std::string("x") + c.delimiter + "y\n";
    const std::string plain = header + c.row + "\n", full = header + quoted(c.row, c.delimiter) + "\n";
    const std::string plainError = errorOf(plain), fullError = errorOf(full);
    EXPECT_EQ(plainError.empty(), fullError.empty()) << c.row << ": " << plainError << " | " << fullError;
    if (plainError.empty() && fullError.empty()) {
      EXPECT_EQ(read(plain).points, read(full).points) << c.row;
    }
  }
  // A quote after the first two fields still takes the full reading, with its errors.
  EXPECT_EQ(read("x,y\n1,2,\"a,b\"\n").points, (std::vector<double>{1, 2}));
  EXPECT_EQ(errorOf("x,y\n1,2,\"a\n"), "points.csv:2: unterminated quoted field");
}

TEST(CsvTable, FindsTheYColumnByItsHeaderName) {
  const std::string text = "time,\"pressure, kPa\",Temp\n0,101.3,20\n1,101.1,21\n";
  struct Case {
    const char* name;
    std::vector<double> points;
    int column;
  } cases[] = {
      {"pressure, kPa", {0, 101.3, 1, 101.1}, 1},
      {"Temp", {0, 20, 1, 21}, 2},
      {"temp", {0, 20, 1, 21}, 2},  // case only decides between names that differ in it
  };
  for (const auto& c : cases) {
    std::istringstream in(text);
    const auto table = readCsvTable(in, "points.csv", std::string_view(c.name));
    EXPECT_EQ(table.points, c.points) << c.name;
    EXPECT_EQ(table.yColumn, c.column) << c.name;
  }
  const auto errorNamed = [](const std::string& csv, std::string_view name) -> std::string {
    std::istringstream in(csv);
    try {
      readCsvTable(in, "points.csv", name);
    } catch (const CsvError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(errorNamed(text, "humidity"),
            "points.csv: no column named 'humidity'; the columns are: 'time', 'pressure, kPa', 'Temp'");
  EXPECT_EQ(errorNamed(text, "time"), "points.csv: 'time' is the x column (column 0); name a column after it for y");
  EXPECT_EQ(errorNamed("0,1\n", "y"), "points.csv: no header row to find the column 'y' in");
  EXPECT_EQ(errorNamed("x,a,A\n1,2,3\n", "A"), "");
  EXPECT_EQ(errorNamed("x,Bb,bB\n1,2,3\n", "bb"), "points.csv: no column named 'bb'; the columns are: 'x', 'Bb', 'bB'");
  // Names echoed in a message are cut short, the one asked for and the header's alike.
  const std::string longName(100000, 'n');
  EXPECT_EQ(errorNamed("x," + std::string(70, 'h') + "\n1,2\n", longName),
            "points.csv: no column named '" + std::string(60, 'n') + "...'; the columns are: 'x', '" +
                std::string(60, 'h') + "...'");
}

TEST(CsvTable, AQuotedFieldMayHoldALineBreakAndLinesCountAsInTheFile) {
  const auto table = read("time,\"pressure\nkPa\"\r\n0,1\n\"1\",\"2\"\n");
  EXPECT_EQ(table.header, (std::vector<std::string>{"time", "pressure\nkPa"}));
  EXPECT_EQ(table.points, (std::vector<double>{0, 1, 1, 2}));
  std::istringstream named("time,\"pressure\nkPa\"\n0,1\n");
  EXPECT_EQ(readCsvTable(named, "points.csv", std::string_view("pressure\nkPa")).points, (std::vector<double>{0, 1}));
  // A row is named by the line it starts on, and the lines after it keep their own numbers.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"x,\"a\nb\nc\"\n1,2\n3,z\n", "points.csv:5:2: not a number: 'z'"},
      {"1,2\n3,\"4\n5\"\n", "points.csv:2:2: not a number: '4\\n5'"},
      {"1,2\n3,\"4\n5,6\n", "points.csv:2: unterminated quoted field"},
      // A quote inside a field, or in a comment, opens nothing.
      {"x,y\nin\"ch,1\n2,3\n", "points.csv:2:1: not a number: 'in\"ch'"},
      {"# say \"\n1,2\n3,q\n", "points.csv:3:2: not a number: 'q'"},
      {"1,2\n3,\"\"\"\n4\"\n", "points.csv:2:2: not a number: '\"\\n4'"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

TEST(CsvTable, NamesTheLineAndColumnOfWhatItCannotRead) {
  struct Case {
    const char* text;
    int yColumn;
    const char* message;
  } cases[] = {
      {"x,y\n1,2\n3,abc\n", 1, "points.csv:3:2: not a number: 'abc'"},
      {"1,2\nnan,2\n", 1, "points.csv:2:1: not a number: 'nan'"},
      {"1,2\n2,inf\n", 1, "points.csv:2:2: not a number: 'inf'"},
      {"1,2\n3,\n", 1, "points.csv:2:2: not a number: ''"},
      {"1,2\n3\n", 1, "points.csv:2: no column 1 (the row has only column 0)"},
      {"1,\"2\n", 1, "points.csv:1: unterminated quoted field"},
      {"# nothing\n\nx,y\n", 1, "points.csv: no rows of numbers"},
      {"1,2\n", 0, "points.csv: the y column must come after the x column (column 0)"},
      // Columns are named as --col counts them.
      {"0,1,2\n3,4\n", 2, "points.csv:2: no column 2 (the row has columns 0 to 1)"},
      // A message quotes 60 bytes of a field at most, never half a character, and escapes
      // what a terminal would act on.
      {"1,2\n3,\x1b[31m\ttab\x7f\n", 1, "points.csv:2:2: not a number: '\\x1b[31m\\ttab\\x7f'"},
      {"1,2\n3,é", 1, "points.csv:2:2: not a number: 'é'"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text, c.yColumn), c.message) << c.text;
  EXPECT_EQ(errorOf(std::string("1,2\n3,a\0b\n", 10)), "points.csv:2:2: not a number: 'a\\0b'");
  const std::string longField = std::string(59, 'a') + "é" + std::string(100, 'b');
  EXPECT_EQ(errorOf("1,2\n3," + longField + "\n"), "points.csv:2:2: not a number: '" + std::string(59, 'a') + "...'");
}

// With gaps an empty field or NaN is a missing value, read as a NaN the control draws as a
// gap; what is neither stays the error it was, and without gaps they are errors too.
TEST(CsvTable, WithGapsAnEmptyFieldOrNanIsAMissingValue) {
  const auto readGapped = [](const std::string& text) {
    std::istringstream in(text);
    return readCsvTable(in, "points.csv", 1, 0, true);
  };
  const auto points = readGapped("x,y\n0,1\n1,\n2,NaN\n , nan \n4,\"\"\n5,6\n").points;
  ASSERT_EQ(points.size(), 12u);
  const std::vector<bool> missing{false, false, false, true, false, true, true, true, false, true, false, false};
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(std::isnan(points[i]), missing[i]) << i;
  EXPECT_EQ(points[10], 5);
  for (const char* text : {"0,1\n1,\n", "0,1\n1,NaN\n"}) EXPECT_NE(errorOf(text), "") << text;
  const auto refused = [&](const std::string& text) {
    try {
      readGapped(text);
    } catch (const CsvError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(refused("0,1\n1,NA\n"), "points.csv:2:2: not a number: 'NA'");
  EXPECT_EQ(refused("0,1\n1,inf\n"), "points.csv:2:2: not a number: 'inf'");
  EXPECT_EQ(refused("0,1\n1\n"), "points.csv:2: no column 1 (the row has only column 0)");
}

TEST(CsvTable, SkipsAByteOrderMarkSoTheFirstRowIsStillData) {
  const std::string bom = "\xEF\xBB\xBF";
  const auto table = read(bom + "0,1\n1,3\n2,9\n");
  EXPECT_TRUE(table.header.empty());
  EXPECT_EQ(table.points, (std::vector<double>{0, 1, 1, 3, 2, 9}));
  EXPECT_EQ(read(bom + "x,y\n5,6\n").header, (std::vector<std::string>{"x", "y"}));
  // Only at the very start: anywhere else it is a field that is not a number.
  EXPECT_EQ(errorOf("0,1\n" + bom + "1,3\n"), "points.csv:2:1: not a number: '" + bom + "1'");
}

TEST(CsvTable, StopsAtLimitsWhateverTheInput) {
  std::string atLimit;
  for (int i = 0; i < 32767; ++i) atLimit += std::to_string(i) + ",1\n";
  EXPECT_EQ(read(atLimit).size(), 32767u);
  try {
    read("x,y\n# and a comment\n" + atLimit + "7,1\nnot read,at all\n");
    ADD_FAILURE() << "read a point past the limit";
  } catch (const PointLimitError& e) {
    EXPECT_STREQ(e.what(),
                 "points.csv has more than 32,767 points, the most the control draws (line 32770 is point "
                 "32,768); --reduce draws it reduced to what the plot shows");
  }
  const std::string longLine(kMaxCsvLineBytes + 1, '1');
  EXPECT_EQ(errorOf("1,2\n" + longLine + "\n"), "points.csv:2: a line longer than 1048576 bytes");
  EXPECT_EQ(errorOf("1,2\n" + longLine), "points.csv:2: a line longer than 1048576 bytes");
  const std::string longField(kMaxCsvFieldBytes + 1, '7');
  EXPECT_EQ(errorOf("1,2\n3," + longField + "\n"),
            "points.csv:2:2: a field longer than 4096 bytes: '" + std::string(60, '7') + "...'");
  EXPECT_EQ(read("1," + std::string(kMaxCsvFieldBytes - 1, '0') + "7\n").points, (std::vector<double>{1, 7}));
}

// The room asked for is what the picture painted after the table needs; the points read
// are the same whatever room the table was given.
TEST(CsvTable, ReservesTheRoomAskedForUpToItsBound) {
  struct Case {
    std::size_t roomBytes;
    std::size_t leastCapacityBytes;
    std::size_t mostCapacityBytes;
  };
  constexpr std::size_t kMostPointsBytes = 2 * 32767 * sizeof(double);
  const Case cases[] = {
      {0, kMostPointsBytes, kMostPointsBytes},
      {1000, kMostPointsBytes, kMostPointsBytes + (64 << 10)},
      {543848, 543848, 543848 + (64 << 10)},
      {8u << 20, 8u << 20, (8u << 20) + (64 << 10)},
      {(8u << 20) + 1, kMostPointsBytes, kMostPointsBytes},
  };
  for (const Case& c : cases) {
    std::istringstream in("x,y\n1,2\n3,4\n");
    const CsvTable table = readCsvTable(in, "points.csv", 1, c.roomBytes);
    EXPECT_EQ(table.points, (std::vector<double>{1, 2, 3, 4})) << c.roomBytes;
    EXPECT_GE(table.points.capacity() * sizeof(double), c.leastCapacityBytes) << c.roomBytes;
    EXPECT_LE(table.points.capacity() * sizeof(double), c.mostCapacityBytes) << c.roomBytes;
  }
  std::istringstream named("x,y\n1,2\n");
  EXPECT_GE(readCsvTable(named, "points.csv", "y", 543848).points.capacity() * sizeof(double), 543848u);
}

}  // namespace
}  // namespace tessil::host
