// The run-time modules as the program finds them: one of another build in the place of the
// program's own, or none at all, is refused with error 429 before anything of it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/host/program_run.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {
namespace {

namespace fs = std::filesystem;

TEST(RunTimeModule, AModuleOfAnotherBuildOrNoneIsRefusedBeforeItIsUsed) {
  TemporaryFolder work;
  std::ofstream(work.file("points.csv")) << "x,y\n0,1\n1,3\n2,2\n";
  const std::vector<std::string> snapshot{"table", "points.csv", "--snapshot", "x.png"};
  const std::vector<std::string> pdf{"table", "points.csv", "--snapshot", "x.pdf"};
  const std::vector<std::string> show{"table", "points.csv", "--show"};
  const struct {
    std::string file;         // the module of the program's copy
    std::string replacement;  // what takes its place, a module of another build, or nothing
    std::vector<std::string> arguments;
    std::string before, after;  // the error's description, around the module's path
  } cases[] = {
      {"libtessil_painting.so", TESSIL_STALE_PAINTING_MODULE, snapshot, "The painting module ",
       " is not of this build"},
      {"libtessil_window.so", TESSIL_STALE_WINDOW_MODULE, show, "The window module ", " is not of this build"},
      // Looked for by the painting module, beside itself.
      {"libtessil_pdf.so", TESSIL_STALE_PDF_MODULE, pdf, "The PDF module ", " is not of this build"},
      {"libtessil_painting.so", "", snapshot, "No painting module; looked for ", ", "},
      {"libtessil_window.so", "", show, "No window module; looked for ", ", "},
  };
  for (const auto& c : cases) {
    const CurvettaCopy copy;
    const auto module = fs::canonical(copy.moduleFolder()) / c.file;
    fs::remove(module);
    if (!c.replacement.empty()) fs::copy_file(c.replacement, module);
    ProgramSettings settings;
    settings.folder = work.path().string();
    // No display: the window module is refused before the window would connect to one.
    settings.environment["DISPLAY"] = "";
    const auto run = runProgram(copy.program(), c.arguments, settings);
    EXPECT_EQ(run.status, 1) << c.file << ' ' << c.replacement;
    EXPECT_EQ(run.err.rfind("curvetta table: error 429: " + c.before + module.string() + c.after, 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(work.file("x.png")));
    EXPECT_FALSE(fs::exists(work.file("x.pdf")));
  }
}

}  // namespace
}  // namespace tessil::testing
