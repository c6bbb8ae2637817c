// CSV tables of points and command-line colours.
#include "host/commands/csv_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/commands/color_argument.h"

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
  EXPECT_EQ(table.xs, (std::vector<double>{0, 1.5, 20}));
  EXPECT_EQ(table.ys, (std::vector<double>{101.3, 101.1, 99}));
  EXPECT_EQ(read("0,1,2\n3,4,5\n", 2).ys, (std::vector<double>{2, 5}));
  EXPECT_EQ(read("x;y\n1;2\n").ys, std::vector<double>{2});
  EXPECT_EQ(read("1\t2\n").xs, std::vector<double>{1});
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
      {"1,2\n3\n", 1, "points.csv:2: no column 2 (the row has 1)"},
      {"1,\"2\n", 1, "points.csv:1: unterminated quoted field"},
      {"# nothing\n\nx,y\n", 1, "points.csv: no rows of numbers"},
      {"1,2\n", 0, "points.csv: the y column must come after the x column (column 0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text, c.yColumn), c.message) << c.text;
}

TEST(ColorArgument, ReadsNamesHexAndValues) {
  EXPECT_EQ(parseColorArgument("red"), 0x0000FF);
  EXPECT_EQ(parseColorArgument("Navy"), 0x800000);
  EXPECT_EQ(parseColorArgument("#336699"), 0x996633);
  EXPECT_EQ(parseColorArgument("255"), 255);
  EXPECT_EQ(parseColorArgument("-2147483643"), platform::kSystemWindow);
  EXPECT_EQ(parseColorArgument("2147483653"), platform::kSystemWindow);
  EXPECT_EQ(parseColorArgument("#12345"), std::nullopt);
  EXPECT_EQ(parseColorArgument("#12345g"), std::nullopt);
  EXPECT_EQ(parseColorArgument("reddish"), std::nullopt);
  EXPECT_EQ(parseColorArgument("99999999999"), std::nullopt);
}

}  // namespace
}  // namespace tessil::host
