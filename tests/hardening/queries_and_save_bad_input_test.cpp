// The four extent queries and saveGraph through the dispatch interface, over the inputs a host
// can pass them: arguments where there are none, extents a failed draw stored, and paths that
// are folders, missing, unwritable, too long, devices, pipes, or not texts at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/recordsets/memory_recordset.h"
#include "tests/hardening/control_state.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"
#include "tessil/curvetta.h"

namespace tessil::testing {
namespace {

using platform::Variant;
using Row = MatrixRow;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr int32_t kDrawLinear = dispid::kDrawLinear;
constexpr int32_t kDrawFromRecordset = dispid::kDrawFromRecordset;
constexpr int32_t kSaveGraph = dispid::kSaveGraph;

void callIgnoringError(control::Curvetta& c, int32_t id, std::vector<Variant> arguments) {
  try {
    control::invokeMember(c, id, arguments);
  } catch (const platform::RuntimeError&) {
  }
}

// A table whose first y is NaN: its seeds are stored before the scan fails (maxX = minX = 1).
void storeNaNs(control::Curvetta& c) {
  callIgnoringError(c, kDrawLinear, {pointTable({1, 2}, {kNaN, 3}), Variant::integer(0)});
}

// A single record whose y is infinite: minY is stored before its maxY overflows (x = 4).
void storeAnInfiniteMinY(control::Curvetta& c) {
  std::vector<platform::MemoryRecordset::Row> rows = {{Variant::real(4000), Variant::real(kInfinity)}};
  callIgnoringError(
      c, kDrawFromRecordset,
      {Variant::object(std::make_shared<platform::MemoryRecordset>(2, std::move(rows))), Variant::integer(1)});
}

// The rows of one query, given what it returns from the reference curve and after each of the
// two failed draws above.
std::vector<Row> queryRows(double drawn, double afterNaNs, double afterInfinity) {
  std::vector<Row> rows = {
      {"no argument", {}, 0, kUnchanged, Row::SurfaceAfter::AsChanged, drawn},
      {"after a draw that stored NaNs", {}, 0, kUnchanged, Row::SurfaceAfter::AsChanged, afterNaNs, nullptr, storeNaNs},
      {"after a draw that stored an infinity",
       {},
       0,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       afterInfinity,
       nullptr,
       storeAnInfiniteMinY},
  };
  // Any argument at all is one too many, whatever it is.
  const std::pair<const char*, Variant> extras[] = {
      {"an integer", Variant::integer(1)},
      {"Null", Variant::null()},
      {"Empty", Variant()},
      {"no object", Variant::object(nullptr)},
      {"an array", pointTable({0}, {0})},
      {"a huge text", Variant::string(std::u16string(1 << 20, u'x'))},
      {"a reference", byReference(Variant::real(kNaN))},
  };
  for (const auto& [what, value] : extras)
    rows.push_back({std::string("one argument: ") + what, {value}, 450, kUnchanged});
  rows.push_back({"two arguments", {Variant::integer(1), Variant::integer(2)}, 450, kUnchanged});
  return rows;
}

TEST(QueriesBadInput, GetMaxX) { checkRows(dispid::kGetMaxX, queryRows(20, 1, 4)); }
TEST(QueriesBadInput, GetMaxY) { checkRows(dispid::kGetMaxY, queryRows(15, kNaN, 15)); }
TEST(QueriesBadInput, GetMinX) { checkRows(dispid::kGetMinX, queryRows(0, 1, 4)); }
TEST(QueriesBadInput, GetMinY) { checkRows(dispid::kGetMinY, queryRows(0, kNaN, kInfinity)); }

std::u16string text(const std::string& path) { return platform::fromUtf8(path); }

// Works in `folder` for as long as it lives, so a relative name lands there.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// saveGraph changes nothing in the control, so every row's state is unchanged; what differs
// is the file system, which each row checks.
TEST(SaveGraphBadInput, SaveGraph) {
  TemporaryFolder folder;
  const WorkingFolder inFolder(folder.path());
  std::filesystem::create_directory(folder.path() / "folder");
  std::ofstream(folder.file("plain")) << "plain";
  std::ofstream(folder.file("existing.bmp")) << "old";
  ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
  const auto reference = drawnControl();
  const auto& picture = reference->grafico().image();

  const auto holdsThePicture = [&](const std::string& name) {
    return [&, name] {
      const auto image = readImageFile(folder.file(name));
      ASSERT_TRUE(image) << name << " is not a bitmap";
      EXPECT_EQ(image->width, picture.width());
      EXPECT_EQ(image->height, picture.height());
      EXPECT_EQ(image->pixels, picture.pixels());
      EXPECT_EQ(readFileBytes(folder.file(name))[0], 'B');
    };
  };
  // The folder's entries just before a call, for the rows that must add none.
  std::vector<std::string> entriesBefore;
  const auto takeEntries = [&](control::Curvetta&) { entriesBefore = folder.entries(); };
  const auto entriesStay = [&] { EXPECT_EQ(folder.entries(), entriesBefore); };
  const auto noEntry = [&](const std::string& name) {
    return [&, name] { EXPECT_FALSE(std::filesystem::exists(folder.path() / name)) << name; };
  };
  std::string deep = folder.path().string();
  while (deep.size() < 5000) deep += "/d";

  const std::vector<Row> rows = {
      {"a new file",
       {Variant::string(text(folder.file("graph.bmp")))},
       0,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       holdsThePicture("graph.bmp")},
      {"a name for another format",
       {Variant::string(text(folder.file("graph.jpg")))},
       0,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       holdsThePicture("graph.jpg")},
      {"over an existing file",
       {Variant::string(text(folder.file("existing.bmp")))},
       0,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       holdsThePicture("existing.bmp")},
      {"a relative name, by reference",
       {byReference(Variant::string(u"byref.bmp"))},
       0,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       holdsThePicture("byref.bmp")},
      {"a number, read as the name 12.5",
       {Variant::real(12.5)},
       0,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       holdsThePicture("12.5")},
      {"a folder",
       {Variant::string(text(folder.file("folder")))},
       75,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       [&] { EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "folder")); }},
      {"a folder that does not exist",
       {Variant::string(text(folder.file("missing/graph.bmp")))},
       76,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       noEntry("missing")},
      {"a file where a folder should be",
       {Variant::string(text(folder.file("plain/graph.bmp")))},
       76,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       [&] { EXPECT_EQ(readFileBytes(folder.file("plain")).size(), 5u); }},
      {"empty text",
       {Variant::string(u"")},
       52,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       entriesStay,
       takeEntries},
      {"Empty, which is empty text",
       {Variant()},
       52,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       entriesStay,
       takeEntries},
      {"a trailing separator",
       {Variant::string(text(folder.file("folder") + "/"))},
       52,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       entriesStay,
       takeEntries},
      {"a name too long",
       {Variant::string(text(folder.file(std::string(300, 'n'))))},
       52,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       entriesStay,
       takeEntries},
      {"a path too long",
       {Variant::string(text(deep + "/graph.bmp"))},
       52,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       noEntry("d")},
      {"a mebi-character path",
       {Variant::string(std::u16string(1 << 20, u'p'))},
       52,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       entriesStay,
       takeEntries},
      {"a NUL inside",
       {Variant::string(text(folder.file("nul")) + std::u16string(1, u'\0') + u".bmp")},
       52,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       noEntry("nul")},
      {"a full device", {Variant::string(u"/dev/full")}, 61, kUnchanged},
      {"a pipe nobody reads",
       {Variant::string(text(folder.file("pipe")))},
       75,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       [&] { EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "pipe")); }},
      {"Null", {Variant::null()}, 94, kUnchanged},
      {"no object", {Variant::object(nullptr)}, 13, kUnchanged},
      {"an array", {pointTable({0}, {0})}, 13, kUnchanged},
      {"no argument", {}, 450, kUnchanged},
      {"two arguments",
       {Variant::string(u"a.bmp"), Variant::string(u"b.bmp")},
       450,
       kUnchanged,
       Row::SurfaceAfter::AsChanged,
       std::nullopt,
       noEntry("a.bmp")},
  };
  checkRows(kSaveGraph, rows);
  // Whatever failed left no temporary file behind.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"12.5", "byref.bmp", "existing.bmp", "folder", "graph.bmp",
                                                        "graph.jpg", "pipe", "plain"}));

  // A folder that may not be written. Root may write anywhere, so under root the save runs in a
  // child process that has given its rights up.
  std::filesystem::create_directory(folder.path() / "locked");
  ::chmod(folder.path().c_str(), 0755);
  ::chmod(folder.file("locked").c_str(), 0555);
  const Variant locked[] = {Variant::string(text(folder.file("locked/graph.bmp")))};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    try {
      control::invokeMember(*reference, kSaveGraph, locked);
    } catch (const platform::RuntimeError& error) {
      ::_exit(error.number());
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 70);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "locked"));
}

}  // namespace
}  // namespace tessil::testing
