// curvetta query --follow run as users run it: a second process appends rows while the
// program rewrites its picture, and Ctrl-C ends it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/program_run.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

// Declared here because POSIX leaves that to the program. It is handed to posix_spawn so that the
// child inherits this process's environment.
extern char** environ;

namespace tessil::testing {
namespace {

// Reads the file afresh at each call, so polling sees what the child has written since. A file
// that does not exist yet gives "", which lets a wait begin before the child has created it.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits, up to a generous bound that only a broken program reaches, until `done` holds.
template <typename Done>
bool eventually(Done done) {
  // The steady clock keeps the bound right if the system time is changed. `done` is tested before
  // the deadline, so a condition that already holds succeeds without sleeping.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(QueryFollow, RewritesThePictureAsRowsArriveUntilInterrupted) {
  TemporaryFolder folder;
  const std::string db = folder.file("readings.db");
  // The script makes 100 rows, with x from 0 to 99000 in steps of 1000 and y from 0 to 6.
  runSqliteScript(db,
                  "CREATE TABLE t (x INTEGER, y REAL);"
                  "WITH RECURSIVE i(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM i WHERE n < 99)"
                  " INSERT INTO t SELECT 1000 * n, n % 7 FROM i;");
  const std::string graph = folder.file("graph.bmp"), out = folder.file("out.txt"), err = folder.file("err.txt");
  const std::vector<std::string> arguments{curvettaProgram(),    "query",    "--sqlite", db,   "--sql",
                                           "SELECT x, y FROM t", "--follow", "0.01",     "-o", graph};
  std::vector<char*> argv;
  // posix_spawn wants pointers to non-const char. They point into the strings of `arguments`,
  // which must stay unchanged until the spawn; the null pushed after them ends the list.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The child's output goes to files rather than pipes, so the test can reread it while the child
  // runs and the child cannot block on a full pipe.
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  // posix_spawn returns the error number itself rather than setting errno, so 0 is the only
  // success.
  ASSERT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);

  // The drawing, then the follower's first whole read.
  ASSERT_TRUE(eventually([&] { return count(contents(out), "wrote ") >= 2; })) << contents(err);
  // The last x stored is 99000 and is reported as 99, so the integer column is scaled down by
  // 1000.
  EXPECT_NE(contents(out).find("maxX=99\n"), std::string::npos) << contents(out);
  // Kept before the writer starts, as the picture of the first 100 rows to compare with at the
  // end.
  const std::string before = contents(graph);
  // Another process adds 50 rows in one commit, with x from 100000 to 149000. Their y of 50 is far
  // above the earlier maximum of 6, so a redrawn picture must differ.
  const std::string writer =
      "python3 -c 'import sqlite3, sys\ndb = sqlite3.connect(sys.argv[1])\n"
      "db.executemany(\"INSERT INTO t VALUES (?, ?)\", [(1000 * i, 50) for i in range(100, "
      "150)])\ndb.commit()' '" +
      db + "'";
  ASSERT_EQ(std::system(writer.c_str()), 0);
  ASSERT_TRUE(eventually([&] { return count(contents(out), "wrote ") >= 3; })) << contents(err);
  // Sent only after the third "wrote ", so the new rows are already drawn. The program has to
  // catch the signal and leave with status 0; if the signal killed it, WIFEXITED would be false.
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << contents(err);
  EXPECT_NE(contents(graph), before) << "the new rows are drawn";
  EXPECT_EQ(contents(err), "");
}

TEST(QueryFollow, ItsOptionsAreRefusedWhereTheyCannotWork) {
  TemporaryFolder folder;
  const std::string db = folder.file("readings.db");
  runSqliteScript(db, "CREATE TABLE t (x, y); INSERT INTO t VALUES (0, 1), (1000, 2);");
  const struct {
    std::vector<std::string> options;
    const char* message;
  } cases[] = {
      {{"--follow", "0", "-o", "g.bmp"}, "--follow takes a number of seconds above 0 and up to a day, not '0'"},
      {{"--follow", "soon", "-o", "g.bmp"}, "--follow takes a number of seconds above 0 and up to a day, not 'soon'"},
      {{"--for", "2"}, "--for goes with --follow"},
      {{"--notify", "c"}, "--notify goes with --follow"},
      {{"--follow", "1", "--notify", "c", "-o", "g.bmp"}, "--notify goes with --postgresql"},
      {{"--follow", "1", "-o", "-"}, "--follow writes its pictures to files, not to standard output"},
      {{"--follow", "1"}, "--follow shows what it follows with --show, or writes it with -o or --snapshot"},
  };
  // The query before the options is valid, so the refusal can only come from the options in the
  // case. The message is searched for within the error output, which may hold more text around it.
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"query", "--sqlite", db, "--sql", "SELECT x, y FROM t"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramRun run = runProgram(curvettaProgram(), arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tessil::testing
