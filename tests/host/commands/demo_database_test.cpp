// The demo's database: where it lives, built once per text, never left half-built.
#include "host/commands/demo_database.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/recordsets/sqlite_recordset.h"
#include "tests/support/error_of.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

namespace fs = std::filesystem;

// An absolute first setting wins and gets "tessil" appended. A relative, empty or null one falls
// back to ".cache/tessil" under the home folder, and with no usable home either the call raises
// error 76.
TEST(DemoDatabase, CacheFolderFollowsTheUsersSettings) {
  EXPECT_EQ(demoCacheFolder("/var/cache/me", "/home/me"), fs::path("/var/cache/me/tessil"));
  EXPECT_EQ(demoCacheFolder("relative", "/home/me"), fs::path("/home/me/.cache/tessil"));
  EXPECT_EQ(demoCacheFolder("", "/home/me"), fs::path("/home/me/.cache/tessil"));
  EXPECT_EQ(demoCacheFolder(nullptr, "/home/me"), fs::path("/home/me/.cache/tessil"));
  EXPECT_EQ(testing::errorOf([] { demoCacheFolder(nullptr, nullptr); }), 76);
  EXPECT_EQ(testing::errorOf([] { demoCacheFolder("relative", ""); }), 76);
}

TEST(DemoDatabase, IsBuiltOnceForEachText) {
  testing::TemporaryFolder folder;
  // Neither "deep" nor "cache" exists yet, so the build has to create the whole chain of folders.
  const auto cache = folder.path() / "deep" / "cache";
  const std::string first = "CREATE TABLE t (x INTEGER, y REAL); INSERT INTO t VALUES (0, 1), (1000, 2);";
  const auto built = demoDatabase(cache, first);
  EXPECT_EQ(built.parent_path(), cache);
  // Opening the file with a query shows that the script really ran: the table exists and has a
  // row.
  platform::SqliteRecordset records(built.string(), "SELECT x, y FROM t");
  EXPECT_FALSE(records.eof());

  // The same text again: the file as it is, not built anew.
  const auto stamp = fs::last_write_time(built);
  EXPECT_EQ(demoDatabase(cache, first), built);
  // An unchanged write time is the evidence that the second call reused the file, since a rebuild
  // would return the same path.
  EXPECT_EQ(fs::last_write_time(built), stamp);

  // Another text: another file beside the first.
  const auto second = demoDatabase(cache, first + " INSERT INTO t VALUES (2000, 3);");
  EXPECT_NE(second, built);
  // Exactly two entries means one file for each text, with no working file left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 2);
}

TEST(DemoDatabase, ADamagedCacheFileIsBuiltAgain) {
  testing::TemporaryFolder folder;
  const std::string text = "CREATE TABLE t (x INTEGER, y REAL); INSERT INTO t VALUES (0, 1), (1000, 2);";
  const auto built = demoDatabase(folder.path(), text);
  // One damage is text that is no database, the other 100 zero bytes. Both must be noticed
  // although a file of the right name is there.
  for (const std::string& damage : {std::string("not a database at all"), std::string(100, '\0')}) {
    // The stream is a temporary, so it is closed, and the damage is on disk, before the next
    // statement asks for the database.
    std::ofstream(built, std::ios::binary | std::ios::trunc) << damage;
    EXPECT_EQ(demoDatabase(folder.path(), text), built);
    platform::SqliteRecordset records(built.string(), "SELECT x, y FROM t");
    EXPECT_FALSE(records.eof()) << damage.size();
    // The rebuild must replace the damaged file under its own name and leave no second file in the
    // folder.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{built.filename().string()});
  }
}

TEST(DemoDatabase, AFailedBuildLeavesNothingBehind) {
  testing::TemporaryFolder folder;
  try {
    // The first statement succeeds and the second fails, so the script stops when a table has
    // already been made. That is the case in which a partial file could remain.
    demoDatabase(folder.path(), "CREATE TABLE t (x); INSERT INTO nowhere VALUES (1);");
    ADD_FAILURE() << "the script ran";
  } catch (const platform::RuntimeError& error) {
    EXPECT_EQ(error.number(), 3146);
    EXPECT_EQ(error.description(), "the demo's readings do not build: no such table: nowhere");
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});

  // A cache folder that cannot be made: a file stands where it should be.
  std::ofstream(folder.file("file")) << "x";
  // "file" is a regular file, so no folder can be created below it, and the call must raise error
  // 75 rather than run the script.
  EXPECT_EQ(testing::errorOf([&] { demoDatabase(folder.path() / "file" / "tessil", "SELECT 1;"); }), 75);
}

}  // namespace
}  // namespace tessil::host
