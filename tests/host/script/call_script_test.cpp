// The call-script host: commands, results, errors, trace and exit statuses.
#include "host/script/call_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/bmp_reader.h"
#include "tests/support/script_run.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

testing::ScriptRun run(const std::string& script) { return testing::runScript(script); }

// A final line break adds no empty element: "0\n0\n" gives two lines. Blank lines in between are
// kept as empty strings.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(CallScript, GettersPrintTheirValueAndFailuresTheirError) {
  // Comments, the blank line, the first resize, show and the quoted "# not a comment" title print
  // nothing, so the ten expected lines belong to the other ten commands in order. An error does
  // not end the run. In the last two resizes, NaN is refused as a value, while 1e39 is a finite
  // double beyond the largest float, about 3.4e38, and so overflows.
  const auto r =
      run("# a comment\n"
          "\n"
          "resize 6495 4710   # trailing comment\n"
          "show\n"
          "getMaxX\n"
          "getminy\n"
          "setAxesFontSize 0\n"
          "noSuchMember 1\n"
          "getMaxY 1\n"
          "setTitle \"# not a comment\"\n"
          "setGraphBackColor \"red\"\n"
          "setTitle null\n"
          "resize NaN 100\n"
          "resize 1e39 100\n"
          "saveGraph \"/no/such/folder/graph.bmp\"\n");
  EXPECT_EQ(r.status, kScriptCompleted);
  EXPECT_EQ(r.diagnostics, "");
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                              "0",
                              "0",
                              "error 380: Invalid property value",
                              "error 438: Object doesn't support this property or method",
                              "error 450: Wrong number of arguments or invalid property assignment",
                              "error 13: Type mismatch",
                              "error 13: Type mismatch",
                              "error 380: Invalid property value",
                              "error 6: Overflow",
                              "error 76: Path not found",
                          }));
}

TEST(CallScript, DumpShowsTheWorkedLayoutAndTheElementsState) {
  // The title is written as UTF-8 bytes. The escape \xB3 ends before the n because n is no
  // hexadecimal digit; a letter from a to f there would be read as part of it.
  const auto r = run("resize 6495 4710\nshow\nsetTitle \"Presi\xC3\xB3n\"\nsetTitleForecolor 255\ndump\n");
  ASSERT_EQ(r.status, kScriptCompleted);
  const auto dump = nlohmann::json::parse(r.out);
  EXPECT_EQ(dump["extents"]["maxY"], 0.0);
  EXPECT_EQ(dump["grafico"]["left"], 609.75);
  EXPECT_EQ(dump["grafico"]["width"], 5520.75);
  // The image is the element's size in whole pixels at 15 twips each: 5520.75 / 15 = 368.05, which
  // gives 368.
  EXPECT_EQ(dump["grafico"]["imageWidth"], 368);
  EXPECT_EQ(dump["grafico"]["imageHeight"], 220);
  EXPECT_EQ(dump["grafico"]["autoRedraw"], true);
  // A set high bit marks a system color, here index 5, the window background. The title's color
  // below is a plain value with red in the lowest byte, so 255 is pure red.
  EXPECT_EQ(dump["grafico"]["backColor"], "0x80000005");
  EXPECT_EQ(dump["titulo"]["caption"], "Presi\xC3\xB3n");
  EXPECT_EQ(dump["titulo"]["foreColor"], "0x000000FF");
  EXPECT_EQ(dump["titulo"]["top"], 459.0);
  // An assertion and not an expectation, because the lines below index into the array and need its
  // elements to be there.
  ASSERT_EQ(dump["ejex"].size(), 5u);
  EXPECT_EQ(dump["ejex"][0]["width"], 386.4525);  // the single's shortest text
  EXPECT_EQ(dump["ejey"][4]["top"], 706.5);
  EXPECT_EQ(dump["ejey"][2]["caption"], ".");
  EXPECT_EQ(dump["ejey"][2]["alignment"], 2);
}

// Both color changes repaint, but just the first falls between trace on and trace off, so a single
// "cls" is expected.
TEST(CallScript, TraceReportsSurfaceOperationsWhileOn) {
  const auto r = run("resize 6495 4710\ntrace on\nsetGraphBackColor 65280\ntrace off\nsetGraphBackColor 255\n");
  EXPECT_EQ(lines(r.out), std::vector<std::string>{"cls"});
}

// Malformed lines differ from the runtime errors above: they end the run with their own status and
// go to the diagnostics with the script's name and line number, while a runtime error is printed
// to the output and the script goes on.
TEST(CallScript, AMalformedLineStopsTheScriptAndNamesTheLine) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"show\nsetTitle \"unterminated\n", "test.script:2: malformed line: unterminated string"},
      {"resize 10\n", "test.script:1: malformed line: resize takes a width and a height in twips"},
      {"trace maybe\n", "test.script:1: malformed line: trace takes on or off"},
      {"decimal \"ab\"\n", "test.script:1: malformed line: decimal takes a one-character string, as in decimal \",\""},
      {"setTitle [1, [2]]\n", "test.script:1: malformed line: array nesting differs"},
      {"setTitle {\"what\": 1}\n", "test.script:1: malformed line: unknown object argument: {\"what\":1}"},
      {"setTitle tru\n", "test.script:1: malformed line: not a JSON value: tru"},
      // Array objects know their two keys, as recordset objects know theirs.
      {"drawLinear {\"values\": [[0, 1], [2, 3]], \"lbund\": [1, 1]} 1\n",
       "test.script:1: malformed line: unknown key in an array argument: lbund"},
  };
  for (const auto& c : cases) {
    // The getMaxX added after each script would print 0 if the run went on, so an empty output
    // proves that it stopped.
    const auto r = run(std::string(c.script) + "getMaxX\n");
    EXPECT_EQ(r.status, kScriptMalformed) << c.script;
    EXPECT_EQ(r.diagnostics, std::string(c.message) + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(CallScript, SkipsAByteOrderMarkAndRefusesALineBeyondItsLimit) {
  // Left in place, the three bytes of the mark would become part of the first command's name and
  // resize would not be recognized.
  const auto marked = run("\xEF\xBB\xBFresize 6495 4710\ngetMaxX\n");
  EXPECT_EQ(marked.status, kScriptCompleted) << marked.diagnostics;
  EXPECT_EQ(marked.out, "0\n");
  // A line at the limit is read; one byte more, even without its end, is malformed.
  const std::string comment = "#" + std::string(kMaxScriptLineBytes - 1, 'c');
  // The # and the limit less one letters make exactly 16777216 bytes; the line break is not
  // counted. The line is skipped as a comment, and the getters on both sides of it print.
  const auto atLimit = run("getMaxX\n" + comment + "\ngetMinX\n");
  EXPECT_EQ(atLimit.out, "0\n0\n");
  // With an empty end, the getMinX text joins the overlong line instead of starting the next one.
  // In both cases the first getMaxX has already printed its 0, so lines run as they are read and
  // not after the whole script has been checked.
  for (const std::string end : {"\n", ""}) {
    const auto over = run("getMaxX\n" + comment + "c" + end + "getMinX\n");
    EXPECT_EQ(over.status, kScriptMalformed);
    EXPECT_EQ(over.out, "0\n");
    EXPECT_EQ(over.diagnostics, "test.script:2: malformed line: longer than 16777216 bytes\n");
  }
}

TEST(ScriptArguments, BuildsArraysWithTheirBoundsAndNonFiniteNumbers) {
  // Rows are the first dimension and columns the second, both counted from 1 by default: two rows
  // of three give upper bounds 2 and 3, and {1, 2} is the 10. A bare NaN is accepted here although
  // standard JSON has none.
  const auto table = argumentVariant(parseArgumentJson("[[0,10,20],[0,5,NaN]]"));
  const auto& a = *table.asArray();
  EXPECT_EQ(a.dimensions(), 2);
  EXPECT_EQ(a.upperBound(1), 2);
  EXPECT_EQ(a.upperBound(2), 3);
  EXPECT_EQ(a.at({1, 2}), 10);
  EXPECT_TRUE(std::isnan(a.at({2, 3})));
  // The bounds replace the default of 1 for each dimension: rows run from 0 to 1 and columns from
  // -2 to -1, so {1, -1} is the last value of the last row.
  const auto bounded = argumentVariant(parseArgumentJson("{\"lbound\":[0,-2],\"values\":[[1,2],[3,-Infinity]]}"));
  EXPECT_EQ(bounded.asArray()->lowerBound(2), -2);
  EXPECT_EQ(bounded.asArray()->at({1, -1}), -std::numeric_limits<double>::infinity());
  // An empty list has no dimensions at all; it is not one dimension of length zero.
  EXPECT_EQ(argumentVariant(parseArgumentJson("[]")).asArray()->dimensions(), 0);
  EXPECT_EQ(argumentVariant(parseArgumentJson("[[[1]]]")).asArray()->dimensions(), 3);
  // Quotes keep the word a string; just the bare word is the number.
  EXPECT_EQ(argumentVariant(parseArgumentJson("\"NaN\"")).asString(), u"NaN");
  EXPECT_EQ(argumentVariant(parseArgumentJson("7")).type(), platform::VariantType::Long);
  EXPECT_EQ(argumentVariant(parseArgumentJson("7.5")).type(), platform::VariantType::Double);
  // Whole numbers become Long while they fit its 32 bits; 3000000000 is above 2147483647 and
  // becomes a Double.
  EXPECT_EQ(argumentVariant(parseArgumentJson("3000000000")).type(), platform::VariantType::Double);
  EXPECT_EQ(argumentVariant(parseArgumentJson("null")).asObject(), nullptr);
  // Spaces inside quotes, brackets and braces do not split, and each text keeps its quotes and
  // brackets for parseArgumentJson.
  EXPECT_EQ(splitArguments("[1, 2] \"a b\" {\"x\": [3]} 4"),
            (std::vector<std::string>{"[1, 2]", "\"a b\"", "{\"x\": [3]}", "4"}));
}

TEST(CurvettaCommand, RunsTheShippedExampleAndWritesItsBitmap) {
  const std::string binaryDir = TESSIL_BINARY_DIR;
  const std::string sourceDir = TESSIL_SOURCE_DIR;
  testing::TemporaryFolder folder;
  // The program runs inside the temporary folder, and out is made first because the picture is
  // expected at out/graph.bmp relative to it. The && chain stops at the first failure, so a status
  // of 0 covers every step.
  const std::string command = "cd " + folder.path().string() + " && mkdir out && " + binaryDir + "/bin/curvetta run " +
                              sourceDir + "/examples/first-graph.script > stdout.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto image = testing::readImageFile(folder.file("out/graph.bmp"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 368);
  EXPECT_EQ(image->height, 220);
  // std::system returns a wait status with the exit code in its second byte, so exit code 1 is 1
  // << 8, or 256.
  EXPECT_EQ(
      std::system(("cd " + folder.path().string() + " && " + binaryDir + "/bin/curvetta run missing.script 2>/dev/null")
                      .c_str()),
      1 << 8);
  // A pipeline's status is that of its last command, here curvetta. The dash makes it read the
  // script from standard input, and a resize without a height is malformed, which exits with 2.
  EXPECT_EQ(std::system(("echo 'resize 1' | " + binaryDir + "/bin/curvetta run - 2>/dev/null").c_str()), 2 << 8);
}

}  // namespace
}  // namespace tessil::host

namespace tessil::host {
namespace {

// The chart's members by name, as a call script (and any late-bound host) calls them: each
// setting read back, the series counted, and the bad values refused with their errors.
TEST(CallScript, TheChartMembersAreCalledByNameAndReadBack) {
  const auto r = testing::runScript(
      "resize 6495 4710\n"
      "show\n"
      "setTickStyle 1\n"
      "setShowGrid 1\n"
      "setShowLegend 1\n"
      "setXAxisTitle \"tiempo (s)\"\n"
      "setYHeadroom 2.5\n"
      "setTimeZone \"LOCAL\"\n"
      "addSeries [[0,1,2,3],[1,3,2,5]] \"a\"\n"
      "addseries [[0,1,2,3],[2,1,4,3]] \"b\"\n"
      "getSeriesCount\n"
      "getSeriesName 1\n"
      "getSeriesColor 1\n"
      "getTickStyle\n"
      "getShowGrid\n"
      "getXAxisTitle\n"
      "getYHeadroom\n"
      "getTimeZone\n"
      "getViewMaxY\n"
      "setView 0.5 2.5 0 6\n"
      "getViewMinX\n"
      "getMinX\n"
      "autoView\n"
      "getViewMinX\n"
      "setTickStyle 2\n"
      "setYScale 1\n"
      "addSeries [[0,1],[0,-1]] \"c\"\n"
      "setView 1 1 0 1\n"
      "getSeriesName 5\n"
      "clearSeries\n"
      "getSeriesCount\n");
  EXPECT_EQ(r.status, kScriptCompleted);
  // Series are indexed from 0, so index 1 is "b". setView moves the view's minimum to 0.5 while
  // getMinX still gives the data's 0, and autoView brings the view back to 0. The refused series
  // "c" is not added: the later error still counts 2 series.
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                              "2",
                              "b",
                              "11694592",  // 0xB27200, the palette's first
                              "1",
                              "True",
                              "tiempo (s)",
                              "2.5",
                              "local",
                              "5",
                              "0.5",
                              "0",
                              "0",
                              "error 380: Invalid property value: the tick style is 0 or 1, not 2",
                              "error 5: Invalid procedure call or argument: a logarithmic y axis takes values above 0, "
                              "not -1",
                              "error 380: Invalid property value: a view's xmin is below its xmax, not 1 >= 1",
                              "error 9: Subscript out of range: the chart has 2 series, none at index 5",
                              "0",
                          }));
}

// The point a pointer is nearest prints as a list, as an array argument is written.
TEST(CallScript, TheNearestPointPrintsAsAListOfItsValues) {
  // The picture is 368 by 220 pixels at this size. Pixel 184 is the middle of the width, x = 1 in
  // a view from 0 to 2, and row 0 is the top, so the nearest point is (1, 1). Pixel (0, 200) lies
  // near the bottom left, closest to (0, 0).
  const auto r =
      run("resize 6495 4710\nshow\n"
          "addSeries [[0,1,2],[0,1,0]] \"a\"\n"
          "setView 0 2 0 1\n"
          "getNearestPoint 184 0\n"
          "getNearestPoint 0 200\n"
          "getNearestPoint 0 -Infinity\n"
          "clearSeries\n"
          "getNearestPoint 0 0\n"
          "getMaxX\n");
  EXPECT_EQ(r.status, kScriptCompleted);
  // With no series left, getNearestPoint prints nothing, so the closing 0 is getMaxX's. The
  // -Infinity passes the argument parser and is refused by the member itself.
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                              "[1,1,0,1]",
                              "[0,0,0,0]",
                              "error 380: Invalid property value: a pixel's place is finite, not 0, -inf",
                              "0",
                          }));
}

}  // namespace
}  // namespace tessil::host
