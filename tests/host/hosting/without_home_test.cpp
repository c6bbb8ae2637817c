// The control without a home folder: with HOME unset, or naming a folder that does not exist,
// the program and the Python package still chart, from the library beside them, saying so
// under --verbose; they make no folder anywhere, and a cache folder that cannot be made is
// passed over without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/host/program_run.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {
namespace {

namespace fs = std::filesystem;

struct HomelessCase {
  const char* what;
  std::string home;     // empty: unset
  std::string cache;    // XDG_CACHE_HOME; empty: unset
  std::string missing;  // why no registry is reachable, as --verbose says it
};

std::vector<HomelessCase> homelessCases(const TemporaryFolder& work) {
  std::ofstream(work.file("a-file")) << "not a folder\n";
  return {
      {"no HOME", "", "", "neither TESSIL_REGISTRY nor HOME is set"},
      {"a HOME that does not exist", work.file("nowhere"), "",
       "HOME " + work.file("nowhere") + " is not a folder that exists"},
      {"a cache folder that cannot be made", work.file("nowhere"), work.file("a-file") + "/cache",
       "HOME " + work.file("nowhere") + " is not a folder that exists"},
  };
}

ProgramSettings homeless(const TemporaryFolder& work, const HomelessCase& c) {
  ProgramSettings settings;
  settings.folder = work.path().string();
  // Empty values are removed from the child's environment.
  for (const char* name : {"TESSIL_REGISTRY", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"})
    settings.environment[name] = "";
  settings.environment["HOME"] = c.home;
  settings.environment["XDG_CACHE_HOME"] = c.cache;
  return settings;
}

TEST(WithoutHome, TheProgramChartsFromItsOwnLibraryAndMakesNoFolder) {
  TemporaryFolder work;
  std::ofstream(work.file("points.csv")) << "x,y\n0,1\n1,3\n2,2\n";
  for (const auto& c : homelessCases(work)) {
    const auto run = runProgram(curvettaProgram(),
                                {"table", "points.csv", "--snapshot", "control.png", "-o", "graph.bmp", "--verbose"},
                                homeless(work, c));
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    const std::string library = fs::canonical(std::string(TESSIL_BINARY_DIR) + "/lib/libtessil.so").string();
    EXPECT_EQ(run.err, "curvetta table: tessil.Curvetta from " + library + "; no registry is reachable (" + c.missing +
                           "), so none is read or written\n")
        << c.what;
    EXPECT_TRUE(fs::exists(work.file("control.png"))) << c.what;
    EXPECT_TRUE(fs::exists(work.file("graph.bmp"))) << c.what;
    EXPECT_FALSE(fs::exists(work.file("nowhere"))) << c.what;
    fs::remove(work.file("control.png"));
    fs::remove(work.file("graph.bmp"));
  }
  // Registering needs a registry: refused with the reason, and nothing is made.
  const auto run = runProgram(curvettaProgram(), {"register"}, homeless(work, homelessCases(work)[1]));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "curvetta register: error 76: No registry: HOME " + work.file("nowhere") +
                         " is not a folder that exists\n");
  EXPECT_FALSE(fs::exists(work.file("nowhere")));
}

TEST(WithoutHome, ThePythonChartChartsAndMakesNoFolder) {
  if (!TESSIL_PYTHON_BUILT) GTEST_SKIP() << "this build leaves the Python package out";
  TemporaryFolder work;
  for (const auto& c : homelessCases(work)) {
    ProgramSettings settings = homeless(work, c);
    settings.environment["PYTHONPATH"] = std::string(TESSIL_BINARY_DIR) + "/python";
    const auto run = runProgram("/usr/bin/python3",
                                {"-c",
                                 "import tessil\n"
                                 "chart = tessil.Chart(300, 200, title='Sin casa')\n"
                                 "chart.plot([0, 1, 2], [1, 3, 2])\n"
                                 "chart.save('chart.png')\n"
                                 "print(chart.extents.max_y)\n"},
                                settings);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "13\n") << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_TRUE(fs::exists(work.file("chart.png"))) << c.what;
    EXPECT_FALSE(fs::exists(work.file("nowhere"))) << c.what;
    fs::remove(work.file("chart.png"));
  }
}

}  // namespace
}  // namespace tessil::testing
