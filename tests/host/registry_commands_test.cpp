// The registry as the curvetta commands meet it: a registration of another library left
// alone, unregister of what is not registered, a held lock, and files that are not what a
// registry should be, each named.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/component/registry.h"
#include "platform/runtime/runtime_error.h"
#include "tests/host/program_run.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kLibrary = std::string(TESSIL_BINARY_DIR) + "/lib/libtessil.so";

struct RegistryBench {
  TemporaryFolder folder;
  ProgramSettings settings;
  std::string registry;

  RegistryBench() : registry(folder.file("registry.json")) {
    std::ofstream(folder.file("p.csv")) << "0,1\n1,3\n";
    settings.folder = folder.path().string();
    settings.environment["TESSIL_REGISTRY"] = registry;
    settings.environment["C"] = curvettaProgram();
  }
  ProgramRun curvetta(const std::vector<std::string>& arguments) const {
    return runProgram(curvettaProgram(), arguments, settings);
  }
  ProgramRun shell(const std::string& script) const { return runProgram("/bin/sh", {"-c", script}, settings); }
};

TEST(RegistryCommands, OnlyRegisterAndUnregisterChangeARegistrationOfAnotherLibrary) {
  RegistryBench bench;
  // A second copy of the library, as a second checkout or an installed copy would be.
  const std::string other = bench.folder.file("other/libtessil.so");
  fs::create_directories(bench.folder.path() / "other");
  fs::copy_file(kLibrary, other);
  ASSERT_EQ(bench.curvetta({"register", other}).status, 0);
  const std::string registered = fileText(bench.registry);
  ASSERT_NE(registered.find(other), std::string::npos);

  const auto table = bench.curvetta({"table", "p.csv", "--verbose"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "curvetta table: tessil.Curvetta from " + fs::canonical(kLibrary).string() +
                           ", beside this program; " + bench.registry + " names " + other + " and is left as it is\n");
  bench.settings.input = "getMaxX\n";
  const auto script = bench.curvetta({"run", "--verbose", "-"});
  EXPECT_EQ(script.status, 0) << script.err;
  EXPECT_EQ(script.out, "0\n");
  EXPECT_NE(script.err.find("beside this program"), std::string::npos) << script.err;
  EXPECT_EQ(fileText(bench.registry), registered);

  // unregister removes only a registration of its own library.
  const auto notOurs = bench.curvetta({"unregister"});
  EXPECT_EQ(notOurs.status, 1);
  EXPECT_EQ(notOurs.err, "curvetta unregister: error 429: tessil.Curvetta is registered from " + other + ", not from " +
                             kLibrary + "\n");
  EXPECT_EQ(fileText(bench.registry), registered);
  EXPECT_EQ(bench.curvetta({"unregister", other}).status, 0);
  const auto nothing = bench.curvetta({"unregister", other});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err,
            "curvetta unregister: error 429: tessil.Curvetta is not registered in " + bench.registry + "\n");

  // A missing registration is still written by the commands that need one.
  EXPECT_EQ(bench.curvetta({"table", "p.csv"}).status, 0);
  EXPECT_NE(fileText(bench.registry).find(fs::canonical(kLibrary).string()), std::string::npos);
}

TEST(RegistryCommands, ARegistryThatIsNoFileIsNamedWithWhatIsWrong) {
  struct Case {
    const char* what;
    const char* setup;
    std::string err;  // after "curvetta COMMAND: "
  };
  RegistryBench bench;
  const std::string lock = bench.registry + ".lock";
  const Case cases[] = {
      {"a folder", "mkdir registry.json", "error 75: The registry " + bench.registry + " is a folder, not a file"},
      {"a link to nothing", "ln -s missing/registry.json registry.json",
       "error 76: The registry " + bench.registry + " is a link to missing/registry.json, which does not exist"},
      {"a lock file that is a folder", "mkdir registry.json.lock",
       "error 75: The registry's lock file " + lock + " is a folder, not a file"},
  };
  for (const auto& c : cases) {
    for (const char* name : {"registry.json", "registry.json.lock"}) fs::remove_all(bench.folder.path() / name);
    ASSERT_EQ(bench.shell(c.setup).status, 0) << c.what;
    const auto registering = bench.curvetta({"register"});
    EXPECT_EQ(registering.status, 1) << c.what;
    EXPECT_EQ(registering.err, "curvetta register: " + c.err + "\n") << c.what;
    if (std::string(c.what) != "a lock file that is a folder") {
      const auto drawing = bench.curvetta({"table", "p.csv"});
      EXPECT_EQ(drawing.err, "curvetta table: " + c.err + "\n") << c.what;
    }
  }
  // A registry its user may not read: as nobody when the test runs as root, who reads all.
  for (const char* name : {"registry.json", "registry.json.lock"}) fs::remove_all(bench.folder.path() / name);
  std::ofstream(bench.registry) << "{}\n";
  fs::permissions(bench.registry, fs::perms::none);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(bench.folder.path().c_str(), 65534, 65534), 0);
  }
  const std::string asUser = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const CurvettaCopy copy;  // nobody may not reach the build tree
  const auto unreadable = bench.shell(asUser + copy.program() + " table p.csv");
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err,
            "curvetta table: error 70: The registry " + bench.registry + " cannot be read: Permission denied\n");
}

// The lock's patience is the product's 10 seconds unless TESSIL_REGISTRY_LOCK_WAIT says
// otherwise: here a fraction of it, so the waits below take well under a second.
TEST(RegistryCommands, RegisterSaysItIsWaitingForAHeldLockAndGivesUpInBoundedTime) {
  RegistryBench bench;
  const std::string lock = bench.registry + ".lock";
  const std::string waiting =
      "curvetta register: waiting for the registry's lock file " + lock + ", which another process holds\n";
  // The holder takes the lock, says so (held), and lets it go once register has announced
  // its wait (or after 5 seconds, should it never): no sleep decides the order.
  const std::string holder =
      "(exec 9>>registry.json.lock && flock 9 && touch held && i=0 && "
      "until grep -q waiting err 2>/dev/null || [ $i -ge 500 ]; do sleep 0.01; i=$((i+1)); done) & "
      "until [ -e held ]; do sleep 0.01; done; ";
  bench.settings.environment["TESSIL_REGISTRY_LOCK_WAIT"] = "3";
  const auto brief = bench.shell(holder + "$C register 2>err; s=$?; wait; cat err >&2; exit $s");
  EXPECT_EQ(brief.status, 0) << brief.err;
  EXPECT_EQ(brief.err, waiting);
  fs::remove(bench.folder.path() / "held");
  fs::remove(bench.folder.path() / "err");
  // Held beyond the patience of an update: an error naming the lock file and the patience.
  bench.settings.environment["TESSIL_REGISTRY_LOCK_WAIT"] = "0.25";
  const auto stuck = bench.shell(
      "(exec 9>>registry.json.lock && flock 9 && touch held && exec sleep 15) & pid=$!; "
      "until [ -e held ]; do sleep 0.01; done; $C register; s=$?; kill $pid; exit $s");
  EXPECT_EQ(stuck.status, 1);
  EXPECT_EQ(stuck.err, waiting + "curvetta register: error 75: The registry's lock file " + lock +
                           " is held by another process, which has not finished in 0.25 seconds; try again once it "
                           "is done\n");
}

TEST(RegistryCommands, TheLockWaitIsTenSecondsUnlessTheEnvironmentSetsAnother) {
  RegistryBench bench;
  const struct {
    const char* wait;
    std::string patience;  // as registryLockPatience says it, or the error
  } cases[] = {
      {nullptr, "10 seconds"},
      {"", "10 seconds"},
      {"1", "1 second"},
      {"0.25", "0.25 seconds"},
      {"0", "0 seconds"},
      {"3600", "3600 seconds"},
      {"3601", "error 380: TESSIL_REGISTRY_LOCK_WAIT is '3601', not a number of seconds from 0 to 3600"},
      {"-1", "error 380: TESSIL_REGISTRY_LOCK_WAIT is '-1', not a number of seconds from 0 to 3600"},
      {"2s", "error 380: TESSIL_REGISTRY_LOCK_WAIT is '2s', not a number of seconds from 0 to 3600"},
      {"nan", "error 380: TESSIL_REGISTRY_LOCK_WAIT is 'nan', not a number of seconds from 0 to 3600"},
  };
  for (const auto& c : cases) {
    const char* old = std::getenv("TESSIL_REGISTRY_LOCK_WAIT");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    if (c.wait)
      ::setenv("TESSIL_REGISTRY_LOCK_WAIT", c.wait, 1);
    else
      ::unsetenv("TESSIL_REGISTRY_LOCK_WAIT");
    std::string said;
    try {
      said = platform::patienceText(platform::registryLockPatience());
    } catch (const platform::RuntimeError& error) {
      said = "error " + std::to_string(error.number()) + ": " + error.description();
    }
    EXPECT_EQ(said, c.patience) << (c.wait ? c.wait : "(unset)");
    if (saved)
      ::setenv("TESSIL_REGISTRY_LOCK_WAIT", saved->c_str(), 1);
    else
      ::unsetenv("TESSIL_REGISTRY_LOCK_WAIT");
  }
  // A value it cannot use stops register before anything is written.
  bench.settings.environment["TESSIL_REGISTRY_LOCK_WAIT"] = "soon";
  const auto run = bench.curvetta({"register"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "curvetta register: error 380: TESSIL_REGISTRY_LOCK_WAIT is 'soon', not a number of seconds from 0 to 3600\n");
  EXPECT_FALSE(fs::exists(bench.registry));
}

}  // namespace
}  // namespace tessil::testing
