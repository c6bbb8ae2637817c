// The registry file: what registering writes and removes, concurrency, damage and crashes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/component/registry.h"
#include "platform/runtime/runtime_error.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::platform {
namespace {

using nlohmann::json;

ClassRegistration sample(int n, const std::string& library) {
  ClassRegistration r;
  r.classId = guid("{A182CE30-9F18-4D4E-8013-70DBAE7F7F00}");
  r.classId.data4[7] = static_cast<uint8_t>(n);
  r.className = "Class" + std::to_string(n);
  r.progId = "sample.Class" + std::to_string(n);
  r.libraryPath = library;
  r.threadingModel = "Apartment";
  r.control = true;
  r.toolboxBitmap = 30000;
  r.miscStatus = 164241;
  r.typeLibrary.id = guid("{4C851A1D-2A5F-41B6-97E6-C5B5D5CEAD00}");
  r.typeLibrary.id.data4[7] = static_cast<uint8_t>(n);
  r.typeLibrary.majorVersion = 1;
  r.typeLibrary.name = "sample" + std::to_string(n);
  r.typeLibrary.flags = 0x2;
  r.typeLibrary.resource = 1;
  InterfaceRegistration dual{guid("{F174BC4F-C118-4F07-AB8A-67B2A70DD300}"), "_Class" + std::to_string(n)};
  dual.id.data4[7] = static_cast<uint8_t>(n);
  r.typeLibrary.interfaces = {dual};
  return r;
}

json read(const Registry& registry) { return json::parse(registry.contents()); }

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string fileText(const std::string& path) {
  const auto bytes = testing::readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class RegistryTest : public ::testing::Test {
 protected:
  testing::TemporaryFolder folder;
  std::string path = folder.file("data/tessil/registry.json");
  Registry registry{path};
};

TEST_F(RegistryTest, RecordsEverythingAboutTheClass) {
  registry.add(sample(1, "/opt/lib/libsample.so"));
  const json r = read(registry);
  EXPECT_EQ(r["format"], 1);
  const json& c = r["classes"]["{A182CE30-9F18-4D4E-8013-70DBAE7F7F01}"];
  EXPECT_EQ(c["progId"], "sample.Class1");
  EXPECT_EQ(c["name"], "Class1");
  EXPECT_EQ(c["server"], "/opt/lib/libsample.so");
  EXPECT_EQ(c["threadingModel"], "Apartment");
  EXPECT_EQ(c["control"], true);
  EXPECT_EQ(c["toolboxBitmap"], json({{"library", "/opt/lib/libsample.so"}, {"resource", 30000}}));
  EXPECT_EQ(c["miscStatus"]["content"], 164241);
  EXPECT_EQ(c["typeLibrary"], json({{"id", "{4C851A1D-2A5F-41B6-97E6-C5B5D5CEAD01}"}, {"version", "1.0"}}));
  EXPECT_EQ(r["progIds"]["sample.Class1"]["classId"], "{A182CE30-9F18-4D4E-8013-70DBAE7F7F01}");
  const json& t = r["typeLibraries"]["{4C851A1D-2A5F-41B6-97E6-C5B5D5CEAD01}"]["1.0"];
  EXPECT_EQ(t["library"], "/opt/lib/libsample.so");
  EXPECT_EQ(t["flags"], json({"control"}));
  EXPECT_EQ(r["interfaces"]["{F174BC4F-C118-4F07-AB8A-67B2A70DD301}"]["name"], "_Class1");

  const auto found = registry.findProgId("sample.Class1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->classId, sample(1, "").classId);
  EXPECT_EQ(found->libraryPath, "/opt/lib/libsample.so");
  EXPECT_TRUE(found->control);
  EXPECT_FALSE(registry.findProgId("sample.Nothing"));
}

TEST_F(RegistryTest, RemovingTakesAwayExactlyWhatAddingWrote) {
  registry.add(sample(1, "/opt/lib/other.so"));
  const json before = read(registry);
  registry.add(sample(2, "/opt/lib/libsample.so"));
  registry.remove(sample(2, "/opt/lib/libsample.so"));
  EXPECT_EQ(read(registry), before);
  // Removing what is not there changes nothing either.
  registry.remove(sample(3, "/opt/lib/libsample.so"));
  EXPECT_EQ(read(registry), before);
}

TEST_F(RegistryTest, EntriesTakenOverByAnotherLibraryStay) {
  registry.add(sample(1, "/first/libsample.so"));
  registry.add(sample(1, "/second/libsample.so"));
  registry.remove(sample(1, "/first/libsample.so"));
  const auto found = registry.findProgId("sample.Class1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->libraryPath, "/second/libsample.so");
  EXPECT_TRUE(read(registry)["interfaces"].contains("{F174BC4F-C118-4F07-AB8A-67B2A70DD301}"));
}

TEST_F(RegistryTest, AProgrammaticIdentifierGivenToAnotherClassStays) {
  ClassRegistration first = sample(1, "/lib/a.so");
  ClassRegistration second = sample(2, "/lib/b.so");
  second.progId = first.progId;
  registry.add(first);
  registry.add(second);
  registry.remove(first);
  const auto found = registry.findProgId(first.progId);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->classId, second.classId);
}

TEST_F(RegistryTest, AMissingOrEmptyFileIsAnEmptyRegistry) {
  EXPECT_FALSE(registry.findProgId("sample.Class1"));
  EXPECT_EQ(read(registry), json::object());
  registry.remove(sample(1, "/lib/a.so"));
  EXPECT_FALSE(std::filesystem::exists(path));  // removing nothing writes nothing
  std::filesystem::create_directories(folder.path() / "data" / "tessil");
  writeFile(path, "  \n");
  EXPECT_FALSE(registry.findProgId("sample.Class1"));
  registry.add(sample(1, "/lib/a.so"));
  EXPECT_TRUE(registry.findProgId("sample.Class1"));
}

// Every kind of damage is reported by name and leaves the file as it was.
TEST_F(RegistryTest, ADamagedFileIsAClearErrorAndIsNotOverwritten) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Found by fuzzing: a key of no section, nested so deep that writing the file back
  // overflowed the stack, and less deep still took gigabytes to write indented.
  const std::string deepInside = "{\"notes\": " + std::string(300000, '[') + std::string(300000, ']') + "}";
  const std::string cases[] = {
      "{\"classes\": {",                         // cut short
      "not json at all",                         //
      std::string("\x89PNG\r\n\x1a\n\0\0", 10),  // binary
      "[1, 2, 3]",                               // not an object
      "{\"format\": 2}",                         // a newer format
      "{\"classes\": []}",                       // a section of the wrong kind
      "{\"progIds\": {\"sample.Class1\": 7}}",   // an entry of the wrong kind
      "{\"progIds\": {\"sample.Class1\": {\"classId\": \"nonsense\"}}}",
      "{\"classes\": {\"{A182CE30-9F18-4D4E-8013-70DBAE7F7F01}\": {\"name\": 1}}}",
      "{\"typeLibraries\": {\"{4C851A1D-2A5F-41B6-97E6-C5B5D5CEAD01}\": {\"1.0\": []}}}",
      "{\"interfaces\": {\"{F174BC4F-C118-4F07-AB8A-67B2A70DD301}\": {\"name\": \"_X\"}}}",
      deep,
      deepInside,
  };
  std::filesystem::create_directories(folder.path() / "data" / "tessil");
  for (const std::string& damaged : cases) {
    for (int operation = 0; operation < 3; ++operation) {
      writeFile(path, damaged);
      try {
        if (operation == 0) registry.add(sample(1, "/lib/a.so"));
        if (operation == 1) registry.remove(sample(1, "/lib/a.so"));
        if (operation == 2) registry.findProgId("sample.Class1");
        ADD_FAILURE() << "accepted: " << damaged.substr(0, 40) << " (operation " << operation << ")";
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 75);
        EXPECT_NE(error.description().find(path), std::string::npos) << error.description();
        EXPECT_NE(error.description().find("damaged"), std::string::npos) << error.description();
      }
      EXPECT_EQ(fileText(path), damaged);
    }
  }
}

// Levels a registry written by another tool may use are kept; levels beyond any registry's are not read.
TEST_F(RegistryTest, NestingIsKeptUpToTheBoundAndRefusedBeyondIt) {
  std::filesystem::create_directories(folder.path() / "data" / "tessil");
  const auto nested = [](int levels) {  // the document itself is the first level
    return "{\"notes\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  writeFile(path, nested(64));
  registry.add(sample(1, "/lib/a.so"));
  EXPECT_EQ(read(registry)["notes"].dump().size(), 2u * 63);
  writeFile(path, nested(65));
  EXPECT_THROW(registry.add(sample(1, "/lib/a.so")), RuntimeError);
  EXPECT_EQ(fileText(path), nested(65));
}

// Found by fuzzing: a file name is any bytes, the registry's JSON only UTF-8, and the
// library's own path escaped as a bare JSON exception.
TEST_F(RegistryTest, ALibraryPathThatIsNotUtf8IsRefusedByName) {
  registry.add(sample(1, "/lib/a.so"));
  const std::string before = fileText(path);
  try {
    registry.add(sample(2, "/lib/caf\xE9/b.so"));
    ADD_FAILURE() << "recorded a path that is not UTF-8";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), 75);
    EXPECT_NE(error.description().find("cannot record the library path"), std::string::npos) << error.description();
    EXPECT_NE(error.description().find(path), std::string::npos) << error.description();
  }
  EXPECT_EQ(fileText(path), before);
  registry.add(sample(2, "/lib/caf\u00E9/b.so"));  // the same name in UTF-8
  EXPECT_EQ(registry.findProgId("sample.Class2")->libraryPath, "/lib/caf\u00E9/b.so");
}

TEST_F(RegistryTest, AFailedWriteLeavesThePreviousRegistry) {
  registry.add(sample(1, "/lib/a.so"));
  const std::string before = fileText(path);
  FileCalls failing = systemFileCalls();
  failing.rename = [](const char*, const char*) {
    errno = EIO;
    return -1;
  };
  const Registry unlucky(path, failing);
  EXPECT_THROW(unlucky.add(sample(2, "/lib/b.so")), RuntimeError);
  EXPECT_EQ(fileText(path), before);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "data" / "tessil"))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"registry.json", "registry.json.lock"}));  // no temporary file
}

// The regular run keeps the fault counts small; bench/registry_stress.sh runs the same tests
// at full size (TESSIL_REGISTRY_STRESS=1).
bool fullStress() {
  const char* value = std::getenv("TESSIL_REGISTRY_STRESS");
  return value != nullptr && std::string(value) == "1";
}

// What every reader of the registry may rely on, whenever it reads: the file is a registry,
// and each class it records has its programmatic identifier and its type library beside it.
std::string inconsistency(const Registry& registry) {
  json r;
  try {
    r = read(registry);
  } catch (const RuntimeError& error) {
    return error.description();
  }
  const json classes = r.value("classes", json::object());
  const json progIds = r.value("progIds", json::object());
  for (const auto& [id, c] : classes.items()) {
    const std::string progId = c["progId"];
    if (!r["progIds"].contains(progId) || r["progIds"][progId]["classId"] != id)
      return "class " + id + " lost its identifier";
    const json& t = c["typeLibrary"];
    if (!r["typeLibraries"].contains(t["id"].get<std::string>())) return "class " + id + " lost its type library";
  }
  for (const auto& [name, p] : progIds.items())
    if (!r["classes"].contains(p["classId"].get<std::string>())) return "identifier " + name + " names no class";
  return "";
}

// Named temporary files of the file replacement left in the registry's folder.
std::vector<std::string> temporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "registry.json" && name != "registry.json.lock") left.push_back(name);
  }
  return left;
}

// A process that dies half-way through writing cannot leave a half-written registry.
TEST_F(RegistryTest, ACrashMidWriteLeavesThePreviousRegistryReadable) {
  registry.add(sample(1, "/lib/a.so"));
  const std::string before = fileText(path);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileCalls dying = systemFileCalls();
    dying.write = [](int fd, const void* data, size_t size) -> ssize_t {
      ::write(fd, data, size / 2);
      ::_exit(3);
    };
    try {
      Registry(path, dying).add(sample(2, "/lib/b.so"));
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(fileText(path), before);
  EXPECT_TRUE(registry.findProgId("sample.Class1"));
  // The next update goes through although the dead process held the lock.
  registry.add(sample(2, "/lib/b.so"));
  EXPECT_TRUE(registry.findProgId("sample.Class2"));

  // Killed at random moments while it registers and unregisters without pause: after every
  // kill the registry reads back whole, and the next registration goes through and clears
  // whatever temporary file the dead process had named.
  const std::filesystem::path registryFolder = folder.path() / "data" / "tessil";
  const int kills = fullStress() ? 500 : 12;
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  int leftBehind = 0;
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
    const pid_t churn = ::fork();
    ASSERT_GE(churn, 0);
    if (churn == 0) {
      try {
        for (;;) {
          registry.add(sample(3, "/lib/c.so"));
          registry.remove(sample(3, "/lib/c.so"));
        }
      } catch (...) {
        ::_exit(2);
      }
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
    ::kill(churn, SIGKILL);
    ASSERT_EQ(::waitpid(churn, &status, 0), churn);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(inconsistency(registry), "");
    EXPECT_TRUE(registry.findProgId("sample.Class1"));
    EXPECT_TRUE(registry.findProgId("sample.Class2"));
    if (!temporaryFiles(registryFolder).empty()) ++leftBehind;
    registry.add(sample(4, "/lib/d.so"));
    registry.remove(sample(4, "/lib/d.so"));
    ASSERT_EQ(temporaryFiles(registryFolder), std::vector<std::string>{});
  }
  registry.remove(sample(3, "/lib/c.so"));
  EXPECT_EQ(read(registry)["classes"].size(), 2u);
  std::printf("registry kills: %d processes killed mid-update, %d left a named temporary file, all cleared\n", kills,
              leftBehind);
}

// Each process churns a class of its own while a reader reads the file throughout: no
// update is lost, and no read ever finds a file that is not a whole registry.
TEST_F(RegistryTest, ConcurrentRegistrationsFromSeveralProcessesLoseNothing) {
  constexpr int kProcesses = 16;
  const int rounds = fullStress() ? 100 : 6;
  std::filesystem::create_directories(folder.path() / "data" / "tessil");
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  int counts[2];
  ASSERT_EQ(::pipe(counts), 0);
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    ::close(stop[1]);
    ::close(counts[0]);
    ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
    long reads = 0;
    int broken = 0;
    char ignored = 0;
    try {
      // Reads until the writers are done, and once more after.
      for (bool done = false; !done;) {
        done = ::read(stop[0], &ignored, 1) == 0;
        const std::string wrong = inconsistency(registry);
        if (!wrong.empty()) {
          std::fprintf(stderr, "read %ld: %s\n", reads, wrong.c_str());
          ++broken;
        }
        ++reads;
      }
    } catch (...) {
      ::_exit(2);
    }
    ::write(counts[1], &reads, sizeof reads);
    ::_exit(broken == 0 ? 0 : 1);
  }
  ::close(stop[0]);
  ::close(counts[1]);

  std::vector<pid_t> writers;
  for (int n = 0; n < kProcesses; ++n) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      const ClassRegistration mine = sample(n, "/lib/" + std::to_string(n) + ".so");
      for (int round = 0; round < rounds; ++round) {
        try {
          // Nobody else touches this class: an update lost to another process shows here.
          registry.add(mine);
          if (!registry.findProgId(mine.progId)) ++failures;
          if (round + 1 < rounds) {
            registry.remove(mine);
            if (registry.findProgId(mine.progId)) ++failures;
          }
        } catch (...) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    writers.push_back(child);
  }
  for (const pid_t child : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ::close(stop[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a concurrent read found a broken registry";
  long reads = 0;
  ASSERT_EQ(::read(counts[0], &reads, sizeof reads), static_cast<ssize_t>(sizeof reads));
  ::close(counts[0]);

  const json r = read(registry);
  EXPECT_EQ(r["classes"].size(), static_cast<std::size_t>(kProcesses));
  EXPECT_EQ(r["progIds"].size(), static_cast<std::size_t>(kProcesses));
  EXPECT_EQ(r["interfaces"].size(), static_cast<std::size_t>(kProcesses));
  for (int n = 0; n < kProcesses; ++n) EXPECT_TRUE(registry.findProgId("sample.Class" + std::to_string(n))) << n;
  EXPECT_EQ(temporaryFiles(folder.path() / "data" / "tessil"), std::vector<std::string>{});
  std::printf("registry concurrency: %d processes x %d rounds, %d updates, %ld concurrent reads, none broken\n",
              kProcesses, rounds, kProcesses * (2 * rounds - 1), reads);
}

// The environment names the registry; each variable is restored afterwards.
class RegistryPath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TESSIL_REGISTRY", "XDG_DATA_HOME", "HOME"})
      if (const char* value = std::getenv(name))
        saved.emplace_back(name, value);
      else
        saved.emplace_back(name, std::nullopt);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The registry follows the environment, and is reachable only where its folders can be made
// inside folders that exist: a HOME or an XDG_DATA_HOME that points nowhere gives none.
TEST_F(RegistryPath, FollowsTheEnvironmentAndIsNoneWhereItsFolderCouldNotBeMade) {
  testing::TemporaryFolder folder;
  const std::string home = folder.file("home"), nowhere = folder.file("nowhere");
  std::filesystem::create_directory(home);
  const std::optional<std::string> unset;
  const struct {
    std::optional<std::string> registry, xdgData, home;
    std::string path, missing;
  } cases[] = {
      {"/tmp/explicit.json", "/data", home, "/tmp/explicit.json", ""},
      // XDG_DATA_HOME itself may be made, in a folder that exists.
      {unset, folder.file("data"), home, folder.file("data") + "/tessil/registry.json", ""},
      {unset, folder.file("data") + "/", home, folder.file("data") + "/tessil/registry.json", ""},
      {unset, nowhere + "/data", home, "", "XDG_DATA_HOME " + nowhere + "/data is not in a folder that exists"},
      {unset, "relative/data", home, home + "/.local/share/tessil/registry.json", ""},  // not absolute: ignored
      {unset, unset, home, home + "/.local/share/tessil/registry.json", ""},
      {unset, unset, nowhere, "", "HOME " + nowhere + " is not a folder that exists"},
      {unset, unset, "", "", "neither TESSIL_REGISTRY nor HOME is set"},
      {unset, unset, unset, "", "neither TESSIL_REGISTRY nor HOME is set"},
  };
  for (const auto& c : cases) {
    const auto put = [](const char* name, const std::optional<std::string>& value) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    };
    put("TESSIL_REGISTRY", c.registry);
    put("XDG_DATA_HOME", c.xdgData);
    put("HOME", c.home);
    const RegistryLocation location = locateRegistry();
    EXPECT_EQ(location.path, c.path) << c.missing;
    EXPECT_EQ(location.missing, c.missing);
    if (c.path.empty()) {
      try {
        registryPath();
        ADD_FAILURE() << "no error for " << c.missing;
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 76);
        EXPECT_EQ(error.description(), "No registry: " + c.missing);
      }
    } else {
      EXPECT_EQ(registryPath(), c.path);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
}  // namespace tessil::platform
