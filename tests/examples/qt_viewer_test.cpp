// qt-viewer as a user runs it: its options, its columns by name, and failures that say so.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/host/program_run.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {
namespace {

// Runs the built qt-viewer as a program and judges it by its exit status, its output and the
// screenshots it saves. A Viewer prepares a temporary folder, the Qt environment and a small CSV
// table, and its run method starts the program with those settings. The tests expect status 0 for
// a saved picture or help, 1 for a bad column, file or screenshot path, and 2 for a misused
// command line.
const std::string kViewer = TESSIL_BINARY_DIR "/bin/qt-viewer";

struct Viewer {
  TemporaryFolder folder;
  ProgramSettings settings;

  Viewer() {
    settings.folder = folder.path().string();
    // Qt's offscreen platform draws without a display, so the screenshots need no window system.
    settings.environment["QT_QPA_PLATFORM"] = "offscreen";
    settings.environment["XDG_RUNTIME_DIR"] = folder.path().string();
    // Humidity rises while the temperature falls: drawn against x, either differs from x.
    std::ofstream(folder.file("readings.csv")) << "# a comment\nhora,temperatura,humedad\n0,20,50\n1,18,70\n2,15,90\n";
  }
  ProgramRun run(const std::vector<std::string>& arguments) const { return runProgram(kViewer, arguments, settings); }
};

TEST(QtViewer, TakesColumnsByNameAsCurvettaDoesAndListsTheColumnsOfAMissingOne) {
  Viewer viewer;
  const auto byName = viewer.run({"--col", "humedad", "readings.csv", "--screenshot", "name.png"});
  ASSERT_EQ(byName.status, 0) << byName.err;
  // Positions count from the x column as 0, so 2 is humedad, the third name in the header.
  const auto byPosition = viewer.run({"--col", "2", "readings.csv", "--screenshot", "position.png"});
  ASSERT_EQ(byPosition.status, 0) << byPosition.err;
  // The value after '=', and a name that differs only in case, as curvetta takes them.
  const auto other = viewer.run({"--col=Temperatura", "--screenshot=other.png", "--", "readings.csv"});
  ASSERT_EQ(other.status, 0) << other.err;
  const auto name = readImageFile(viewer.folder.file("name.png"));
  const auto position = readImageFile(viewer.folder.file("position.png"));
  const auto temperature = readImageFile(viewer.folder.file("other.png"));
  ASSERT_TRUE(name && position && temperature);
  EXPECT_TRUE(name->pixels == position->pixels) << "--col humedad did not draw column 2";
  EXPECT_FALSE(name->pixels == temperature->pixels) << "two columns drew the same picture";

  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } refused[] = {
      {{"--col", "presion", "readings.csv"},
       "qt-viewer: readings.csv has no column named 'presion'; the columns are: 'hora', 'temperatura', 'humedad'\n"},
      {{"--col", "hora", "readings.csv"},
       "qt-viewer: 'hora' is the x column of readings.csv; name a column after it\n"},
      {{"--col", "x", "missing.csv"}, "qt-viewer: cannot open missing.csv: No such file or directory\n"},
  };
  // The whole error text is compared, so an extra line fails too. For missing.csv the column name
  // plays no part, because the file cannot be opened to look it up.
  for (const auto& c : refused) {
    const auto r = viewer.run(c.arguments);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(QtViewer, ExitsWithFailureWhenTheScreenshotCannotBeSavedAndWithSuccessForHelp) {
  Viewer viewer;
  const auto unsaved = viewer.run({"readings.csv", "--screenshot", "/nonexistent/dir/x.png"});
  EXPECT_EQ(unsaved.status, 1);
  // Searched for, not compared whole, so other lines on standard error do not matter.
  EXPECT_NE(unsaved.err.find("qt-viewer: cannot save the screenshot /nonexistent/dir/x.png\n"), std::string::npos)
      << unsaved.err;

  // Help and usage need no display: the command line is read before one is opened.
  viewer.settings.environment["QT_QPA_PLATFORM"] = "xcb";
  // With an empty DISPLAY the xcb platform cannot start, so opening the display too early would
  // fail. The misuse cases below run under the same settings.
  viewer.settings.environment["DISPLAY"] = "";
  for (const char* help : {"--help", "-h"}) {
    const auto r = viewer.run({help});
    EXPECT_EQ(r.status, 0) << r.err;
    // A match at position 0 means the usage text opens the output.
    EXPECT_EQ(r.out.rfind("usage: qt-viewer", 0), 0u) << r.out;
  }
  for (const std::vector<std::string>& misused :
       {std::vector<std::string>{}, {"--col"}, {"--col", "0", "readings.csv"}, {"--bogus", "readings.csv"}}) {
    const auto r = viewer.run(misused);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(misused);
    EXPECT_NE(r.err.find("usage: qt-viewer"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tessil::testing
