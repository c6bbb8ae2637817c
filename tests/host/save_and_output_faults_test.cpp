// The curvetta program where its output goes wrong: saves over protected files and into
// pipes, devices and standard output, and standard output that cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/host/program_run.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {
namespace {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kPoints = "0,1\n1,3\n2,9\n";
constexpr const char* kExtents = "maxX=2\nminX=0\nmaxY=19\nminY=1\n";
constexpr uid_t kNobody = 65534;
// Waits until the job just started in the background is blocked opening the FIFO for
// reading, so that a writer finds its reader there (for at most 5 seconds).
const std::string kUntilReaderWaits =
    "i=0; until grep -qs wait_for_partner /proc/$!/wchan || [ $i -ge 500 ]; do sleep 0.01; i=$((i+1)); done; ";

std::string failureUnless(bool ok, const std::string& why) { return ok ? std::string() : why; }

// A folder with the points, the pictures curvetta draws of them when nothing goes wrong,
// and a registry of its own; shell commands run in it with $C the program and $AS_USER the
// prefix that runs a command as an unprivileged user.
struct Workbench {
  TemporaryFolder folder;
  CurvettaCopy copy;
  ProgramSettings settings;
  std::string bitmap, png;

  Workbench() {
    std::ofstream(folder.file("p.csv")) << kPoints;
    settings.folder = folder.path().string();
    settings.environment["TESSIL_REGISTRY"] = folder.file("registry.json");
    // The copy, not the build's own program: nobody may not reach the build tree.
    settings.environment["C"] = copy.program();
    // Root may write any file: the protected-file cases run as nobody then, in a folder
    // nobody may write, so that only the file's own mode stands in the way.
    if (::geteuid() == 0) {
      settings.environment["AS_USER"] = "setpriv --reuid=65534 --regid=65534 --clear-groups";
      if (::chown(folder.path().c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown";
    }
    const auto drawn = shell("$C table p.csv -o ref.bmp --snapshot ref.png");
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    bitmap = fileText(folder.path() / "ref.bmp");
    png = fileText(folder.path() / "ref.png");
  }

  ProgramRun shell(const std::string& script) const { return runProgram("/bin/sh", {"-c", script}, settings); }
  std::string file(const std::string& name) const { return fileText(folder.path() / name); }
};

TEST(SaveFaults, EachTargetGetsThePictureWholeOrAnErrorAndKeepsWhatItHad) {
  Workbench bench;
  ASSERT_EQ(bench.bitmap.size(), 242934u);
  // Written before each case, mode 0444: whatever fails must leave these bytes.
  const std::string kProtected = "protected bytes";
  struct Case {
    const char* what;
    std::string script;
    int status;
    // Checks what the run printed and left; an empty string is a pass.
    std::function<std::string(const ProgramRun&, const Workbench&)> check;
  };
  const Case cases[] = {
      {"a read-only file, by -o", "$AS_USER $C table p.csv -o g.bmp", 1,
       [&](const ProgramRun& r, const Workbench& b) {
         return failureUnless(
             r.err == "curvetta table: error 70: Permission denied: g.bmp\n" && b.file("g.bmp") == kProtected,
             "not refused: " + r.err);
       }},
      {"a read-only file, by saveGraph and snapshot",
       "printf 'resize 6495 4710\\nsaveGraph \"g.bmp\"\\nsnapshot \"g.png\"\\n' | $AS_USER $C run -", 0,
       [&](const ProgramRun& r, const Workbench& b) {
         return failureUnless(r.out == "error 70: Permission denied\nerror 70: Permission denied\n" &&
                                  b.file("g.bmp") == kProtected && b.file("g.png") == kProtected,
                              "not refused: " + r.out);
       }},
      {"a pipe with a reader that keeps up",
       "mkfifo f; cat f > got & " + kUntilReaderWaits + "$C table p.csv -o f > report; s=$?; wait; exit $s", 0,
       [](const ProgramRun&, const Workbench& b) {
         return failureUnless(b.file("got") == b.bitmap && b.file("report") == std::string(kExtents) + "wrote f\n",
                              "the reader got " + std::to_string(b.file("got").size()) + " bytes");
       }},
      {"a pipe with a reader that starts late",
       "mkfifo f; { sleep 1; cat; } < f > got & " + kUntilReaderWaits +
           "$C table p.csv -o f > /dev/null; s=$?; wait; exit $s",
       0,
       [](const ProgramRun&, const Workbench& b) {
         return failureUnless(b.file("got") == b.bitmap,
                              "the reader got " + std::to_string(b.file("got").size()) + " bytes");
       }},
      {"a pipe without a reader", "mkfifo f; $C table p.csv -o f", 1,
       [](const ProgramRun& r, const Workbench&) {
         return failureUnless(r.err == "curvetta table: error 75: Path/File access error: f\n", r.err);
       }},
      {"a pipe whose reader goes away",
       "mkfifo f; head -c 100 f > got & sleep 0.3; $C table p.csv -o f; s=$?; wait; exit $s", 1,
       [](const ProgramRun& r, const Workbench&) {
         return failureUnless(r.err == "curvetta table: error 75: Path/File access error: f\n", r.err);
       }},
      {"/dev/stdout into a pipe", "$C table p.csv -o /dev/stdout | cat > got", 0,
       [](const ProgramRun& r, const Workbench& b) {
         return failureUnless(b.file("got") == b.bitmap && r.err == std::string(kExtents) + "wrote /dev/stdout\n",
                              "standard output differs: " + r.err);
       }},
      {"- into a pipe", "$C table p.csv -o - | cat > got", 0,
       [](const ProgramRun& r, const Workbench& b) {
         return failureUnless(b.file("got") == b.bitmap && r.err == std::string(kExtents) + "wrote -\n", r.err);
       }},
      {"- for the snapshot, into a file", "$C table p.csv --snapshot - > got", 0,
       [](const ProgramRun& r, const Workbench& b) {
         return failureUnless(b.file("got") == b.png && r.err == std::string(kExtents) + "wrote -\n", r.err);
       }},
      {"- with standard output closed", "$C table p.csv -o - >&-", 1,
       [](const ProgramRun& r, const Workbench&) {
         return failureUnless(r.err == "curvetta table: cannot write to standard output: it is closed\n", r.err);
       }},
  };
  for (const auto& c : cases) {
    for (const char* name : {"g.bmp", "g.png", "f", "got", "report"})
      std::filesystem::remove(bench.folder.path() / name);
    for (const char* name : {"g.bmp", "g.png"}) {
      std::ofstream(bench.folder.file(name)) << kProtected;
      ::chmod(bench.folder.file(name).c_str(), 0444);
    }
    const auto r = bench.shell(c.script);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(c.check(r, bench), "") << c.what;
  }
}

// Each name of standard output gets the picture alone there, with the report on standard
// error; a target that cannot be written is named in the error, and no extents are printed.
TEST(SaveTargets, StandardOutputByAnyNameGetsThePictureAloneAndAFailedSaveNamesItsTarget) {
  Workbench bench;
  struct Case {
    const char* what;
    // OPT is -o or --snapshot; FMT is the snapshot's format where the name cannot tell it.
    const char* script;
    int status;
    bool pictureOnOutput;
    std::string err;
  } cases[] = {
      {"/dev/stdout", "$C table p.csv OPT /dev/stdout | cat > got", 0, true, "wrote /dev/stdout\n"},
      {"/dev/fd/1", "$C table p.csv OPT /dev/fd/1 | cat > got", 0, true, "wrote /dev/fd/1\n"},
      {"-", "$C table p.csv OPT - | cat > got", 0, true, "wrote -\n"},
      {"the file standard output is", "$C table p.csv OPT got > got", 0, true, "wrote got\n"},
      {"a folder", "mkdir -p dir; $C table p.csv OPT dir FMT > got", 1, false,
       "curvetta table: error 75: Path/File access error: dir\n"},
      {"a missing folder", "$C table p.csv OPT missing/x FMT > got", 1, false,
       "curvetta table: error 76: Path not found: missing/x\n"},
  };
  const struct {
    const char* option;
    const char* format;
    const std::string& picture;
  } options[] = {{"-o", "", bench.bitmap}, {"--snapshot", "--snapshot-format png", bench.png}};
  for (const auto& option : options)
    for (const auto& c : cases) {
      std::filesystem::remove(bench.folder.path() / "got");
      std::string script = c.script;
      script.replace(script.find("OPT"), 3, option.option);
      if (const auto at = script.find("FMT"); at != std::string::npos) script.replace(at, 3, option.format);
      const auto r = bench.shell(script);
      const std::string what = std::string(option.option) + " " + c.what;
      EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
      EXPECT_EQ(r.err, (c.pictureOnOutput ? std::string(kExtents) : std::string()) + c.err) << what;
      EXPECT_TRUE(c.pictureOnOutput ? bench.file("got") == option.picture : bench.file("got").empty())
          << what << ": standard output holds " << bench.file("got").size() << " bytes";
    }
  // Standard output on a file is written where the shell left it: after what came before,
  // and appended to with >>, never replaced.
  const auto after = bench.shell("{ echo before; $C table p.csv -o -; } > got");
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(bench.file("got") == "before\n" + bench.bitmap) << bench.file("got").size() << " bytes";
  const auto appended = bench.shell("echo log > got; $C table p.csv --snapshot /dev/stdout >> got");
  EXPECT_EQ(appended.status, 0) << appended.err;
  EXPECT_TRUE(bench.file("got") == "log\n" + bench.png) << bench.file("got").size() << " bytes";
  // Two pictures cannot share standard output, whatever its names.
  const auto both = bench.shell("$C table p.csv -o /dev/stdout --snapshot - > got");
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err,
            "curvetta table: -o and --snapshot name the same file, -: give each picture its own "
            "(see curvetta table --help)\n");
}

TEST(OutputFaults, OutputThatCannotBeWrittenEndsInAnErrorInEveryCommand) {
  Workbench bench;
  bench.settings.environment["XDG_CACHE_HOME"] = bench.folder.file("cache");
  struct Case {
    const char* who;
    const char* command;
  } commands[] = {
      {"curvetta table", "$C table p.csv"},
      {"curvetta table", "$C table --help"},
      {"curvetta polynomial", "$C polynomial --coef 1,0,1 --from 0 --to 2 --step 0.5"},
      {"curvetta demo", "$C demo -o d.bmp --snapshot d.png"},
      {"curvetta run", "printf 'resize 6495 4710\\ngetMaxX\\n' | $C run -"},
      {"curvetta run", "echo dump | $C run -"},
      {"curvetta info", "$C info"},
      {"curvetta register", "$C register"},
  };
  const struct {
    const char* redirection;
    const char* reason;
  } outputs[] = {{" > /dev/full", "No space left on device"}, {" >&-", "Bad file descriptor"}};
  for (const auto& c : commands)
    for (const auto& output : outputs) {
      const auto r = bench.shell(std::string(c.command) + output.redirection);
      EXPECT_EQ(r.status, 1) << c.command << output.redirection << ": " << r.err;
      const std::string line = std::string(c.who) + ": error writing standard output: " + output.reason + "\n";
      EXPECT_TRUE(r.err.ends_with(line)) << c.command << output.redirection << ": " << r.err;
    }
  // The same commands with somewhere to write succeed.
  EXPECT_EQ(bench.shell("$C table p.csv").status, 0);
  EXPECT_EQ(bench.shell("$C info > /dev/null").status, 0);
}

}  // namespace
}  // namespace tessil::testing
