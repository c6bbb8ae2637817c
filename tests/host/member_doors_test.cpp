// Which door offers each member of tessil/curvetta_members.h: the typed API (tessil/chart.h),
// the Python stubs (tessil/__init__.pyi) and the curvetta commands. Every member row must
// have its line in the table below, so a new member is given its doors, or is written down
// as not offered through one (an empty entry, with the reason beside it).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "tessil/curvetta_members.h"
#include "tests/host/program_run.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {
namespace {

#define TESSIL_MEMBER_NAME(context, tag, name, ...) #name,
constexpr std::string_view kSchemaMembers[] = {TESSIL_MEMBERS(TESSIL_MEMBER_NAME, TESSIL_SCHEMA_NOTHING, ~)};
#undef TESSIL_MEMBER_NAME

// How a curvetta command reaches a member: a chart option it takes, the drawing member its
// help names ("with drawLinear"), or a line it prints after drawing.
enum class CliWay { Option, Draws, Prints };

struct Doors {
  std::string_view member;
  std::string_view typedApi;  // the tessil::Chart function that calls it
  std::string_view python;    // the Dispatch method of the stubs
  std::string_view command;   // the curvetta command, and how it reaches the member:
  CliWay way;
  std::string_view cli;  // the option, the drawing member or the printed line's start
};

// The four extent queries come together in the typed API as Chart::extents(), and in the
// commands as the four lines printed after a drawing.
constexpr Doors kDoors[] = {
    {"setGraphBackColor", "setGraphBackColor", "setGraphBackColor", "table", CliWay::Option, "--graph-back"},
    {"setGraphForeColor", "setGraphForeColor", "setGraphForeColor", "table", CliWay::Option, "--graph-fore"},
    {"setXAxeColor", "setXAxeColor", "setXAxeColor", "table", CliWay::Option, "--x-color"},
    {"setYAxeColor", "setYAxeColor", "setYAxeColor", "table", CliWay::Option, "--y-color"},
    {"setAxesFontSize", "setAxesFontSize", "setAxesFontSize", "table", CliWay::Option, "--axes-font-size"},
    {"setTitle", "setTitle", "setTitle", "table", CliWay::Option, "--title"},
    {"setTitleForecolor", "setTitleForecolor", "setTitleForecolor", "table", CliWay::Option, "--title-color"},
    {"setTitleFontSize", "setTitleFontSize", "setTitleFontSize", "table", CliWay::Option, "--title-font-size"},
    {"drawFromRecordset", "drawFromRecordset", "drawFromRecordset", "query", CliWay::Draws, "drawFromRecordset"},
    {"drawPolynomial", "drawPolynomial", "drawPolynomial", "polynomial", CliWay::Draws, "drawPolynomial"},
    {"drawLinear", "drawLinear", "drawLinear", "table", CliWay::Draws, "drawLinear"},
    {"getMaxX", "extents", "getMaxX", "table", CliWay::Prints, "maxX="},
    {"getMaxY", "extents", "getMaxY", "table", CliWay::Prints, "maxY="},
    {"getMinX", "extents", "getMinX", "table", CliWay::Prints, "minX="},
    {"getMinY", "extents", "getMinY", "table", CliWay::Prints, "minY="},
    {"saveGraph", "saveGraph", "saveGraph", "table", CliWay::Option, "-o"},
    // _Curvetta2's members: Python's Dispatch and a call script call each by name; the typed
    // API offers the settings, the series and the view, and reads each back (the four view
    // queries as view()); the commands set what their options name (query's --col of
    // several fields adds each from the records).
    {"addSeries", "addSeries", "addSeries", "table", CliWay::Option, "--series"},
    {"clearSeries", "clearSeries", "clearSeries", "", CliWay::Option, ""},
    {"getSeriesCount", "seriesCount", "getSeriesCount", "", CliWay::Option, ""},
    {"setSeriesColor", "setSeriesColor", "setSeriesColor", "", CliWay::Option, ""},
    {"getSeriesColor", "seriesColor", "getSeriesColor", "", CliWay::Option, ""},
    {"getSeriesName", "seriesName", "getSeriesName", "", CliWay::Option, ""},
    {"addSeriesFromRecordset", "addSeriesFromRecordset", "addSeriesFromRecordset", "query", CliWay::Option, "--col"},
    {"setXAxisTitle", "setXAxisTitle", "setXAxisTitle", "table", CliWay::Option, "--x-title"},
    {"getXAxisTitle", "xAxisTitle", "getXAxisTitle", "", CliWay::Option, ""},
    {"setYAxisTitle", "setYAxisTitle", "setYAxisTitle", "table", CliWay::Option, "--y-title"},
    {"getYAxisTitle", "yAxisTitle", "getYAxisTitle", "", CliWay::Option, ""},
    {"setShowLegend", "setShowLegend", "setShowLegend", "table", CliWay::Option, "--legend"},
    {"getShowLegend", "showLegend", "getShowLegend", "", CliWay::Option, ""},
    {"setTickStyle", "setTickStyle", "setTickStyle", "table", CliWay::Option, "--ticks"},
    {"getTickStyle", "tickStyle", "getTickStyle", "", CliWay::Option, ""},
    {"setShowGrid", "setShowGrid", "setShowGrid", "table", CliWay::Option, "--grid"},
    {"getShowGrid", "showGrid", "getShowGrid", "", CliWay::Option, ""},
    {"setYHeadroom", "setYHeadroom", "setYHeadroom", "table", CliWay::Option, "--headroom"},
    {"getYHeadroom", "yHeadroom", "getYHeadroom", "", CliWay::Option, ""},
    {"setXScale", "setXScale", "setXScale", "table", CliWay::Option, "--log-x"},
    {"getXScale", "xScale", "getXScale", "", CliWay::Option, ""},
    {"setYScale", "setYScale", "setYScale", "table", CliWay::Option, "--log-y"},
    {"getYScale", "yScale", "getYScale", "", CliWay::Option, ""},
    {"setXAxisKind", "setXAxisKind", "setXAxisKind", "table", CliWay::Option, "--time-x"},
    {"getXAxisKind", "xAxisKind", "getXAxisKind", "", CliWay::Option, ""},
    {"setTimeZone", "setTimeZone", "setTimeZone", "table", CliWay::Option, "--tz"},
    {"getTimeZone", "timeZone", "getTimeZone", "", CliWay::Option, ""},
    {"setGaps", "setGaps", "setGaps", "table", CliWay::Option, "--gaps"},
    {"getGaps", "gaps", "getGaps", "", CliWay::Option, ""},
    {"setView", "setView", "setView", "table", CliWay::Option, "--view"},
    {"autoView", "autoView", "autoView", "", CliWay::Option, ""},
    {"getViewMinX", "view", "getViewMinX", "", CliWay::Option, ""},
    {"getViewMaxX", "view", "getViewMaxX", "", CliWay::Option, ""},
    {"getViewMinY", "view", "getViewMinY", "", CliWay::Option, ""},
    {"getViewMaxY", "view", "getViewMaxY", "", CliWay::Option, ""},
    // A question a pointer asks: no command has a pointer.
    {"getNearestPoint", "nearestPoint", "getNearestPoint", "", CliWay::Option, ""},
};

std::string sourceFile(const std::string& path) {
  std::ifstream in(std::string(TESSIL_SOURCE_DIR) + "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MemberDoors, EveryMemberOfTheSchemaHasItsDoorsWrittenDown) {
  std::set<std::string_view> schema(std::begin(kSchemaMembers), std::end(kSchemaMembers));
  std::set<std::string_view> listed;
  for (const Doors& doors : kDoors) listed.insert(doors.member);
  EXPECT_EQ(listed, schema);
  EXPECT_EQ(listed.size(), std::size(kDoors)) << "a member is listed twice";
}

TEST(MemberDoors, TheTypedApiAndThePythonStubsDeclareWhatTheTableSays) {
  const std::string chart = sourceFile("include/tessil/chart.h");
  const std::string stubs = sourceFile("host/python/tessil/__init__.pyi");
  ASSERT_FALSE(chart.empty());
  ASSERT_FALSE(stubs.empty());
  for (const Doors& doors : kDoors) {
    SCOPED_TRACE(std::string(doors.member));
    if (!doors.typedApi.empty()) {
      EXPECT_NE(chart.find(" " + std::string(doors.typedApi) + "("), std::string::npos);
    }
    if (!doors.python.empty()) {
      EXPECT_NE(stubs.find("    def " + std::string(doors.python) + "(self"), std::string::npos);
    }
  }
}

TEST(MemberDoors, TheCommandsOfferWhatTheTableSays) {
  TemporaryFolder folder;
  const std::string bitmap = folder.file("points.bmp");
  const auto drawn =
      runProgram(curvettaProgram(), {"table", std::string(TESSIL_SOURCE_DIR) + "/examples/points.csv", "-o", bitmap});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  for (const Doors& doors : kDoors) {
    SCOPED_TRACE(std::string(doors.member));
    if (doors.cli.empty()) continue;
    const auto help = runProgram(curvettaProgram(), {std::string(doors.command), "--help"});
    ASSERT_EQ(help.status, 0);
    switch (doors.way) {
      case CliWay::Option:
        EXPECT_NE(help.out.find("\n  " + std::string(doors.cli) + " "), std::string::npos) << help.out;
        break;
      case CliWay::Draws: {
        const auto named = help.out.find(" with " + std::string(doors.cli));
        ASSERT_NE(named, std::string::npos) << help.out;
        const char after = help.out[named + 6 + doors.cli.size()];
        EXPECT_TRUE(after == ':' || after == ',') << help.out;
        break;
      }
      case CliWay::Prints:
        EXPECT_EQ(doors.command, "table");
        EXPECT_NE(("\n" + drawn.out).find("\n" + std::string(doors.cli)), std::string::npos) << drawn.out;
        break;
    }
  }
}

// info prints the type library, which the rows make; its help and the manual count them.
TEST(MemberDoors, InfoListsEveryMemberAndItsHelpAndTheManualCountThem) {
  const auto info = runProgram(curvettaProgram(), {"info"});
  ASSERT_EQ(info.status, 0) << info.err;
  for (std::string_view member : kSchemaMembers)
    EXPECT_NE(info.out.find(" " + std::string(member) + "("), std::string::npos) << member;
  const std::string counted =
      " " + std::to_string(std::size(kSchemaMembers)) + " members with their dispatch identifiers";
  const auto help = runProgram(curvettaProgram(), {"info", "--help"});
  EXPECT_NE(help.out.find(counted), std::string::npos) << help.out;
  std::ifstream page(std::string(TESSIL_BINARY_DIR) + "/host/curvetta.1");
  const std::string manual((std::istreambuf_iterator<char>(page)), {});
  EXPECT_NE(manual.find(counted), std::string::npos);
}

}  // namespace
}  // namespace tessil::testing
