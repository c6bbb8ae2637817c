// Saving files: atomic replacement, links, devices and every failure leaving the old file.
#include "platform/runtime/file_replacement.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

#include "platform/runtime/runtime_error.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::platform {
namespace {

using testing::readFileBytes;
using testing::TemporaryFolder;

// Saves through replaceFile in throwaway folders, then compares the error number, the bytes at the
// target and, in many tests, the names left in the folder. errorOf turns a thrown RuntimeError
// into its number, with 0 for success, so tables of cases can compare outcomes directly. Failures
// come either from InjectedFailure, whose functions stand in for the system calls and read static
// state set before the save, or from real conditions such as modes, links, pipes and killed child
// processes. Work that would change or end the test process, such as giving up root or dying
// mid-save, runs in a forked child.
const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', '!', '!'};

// The stream is a temporary that dies at the end of the statement, so the bytes are flushed and
// the file closed before this returns. Opening truncates, which lets a test call it again to put
// old contents back.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An exception of another type passes through and fails the test, so 0 means that replaceFile
// returned normally.
int errorOf(const std::string& path, const std::vector<uint8_t>& bytes, const FileCalls& calls = systemFileCalls()) {
  try {
    replaceFile(path, bytes, calls);
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// One system call of the save path made to fail with a chosen errno.
struct InjectedFailure {
  // Static because the functions below carry no object or context. A failure is chosen by name; an
  // empty name matches none of them, and all calls then reach the system.
  static inline std::string call;
  static inline int error = 0;
  // The comma expression sets errno first and then yields -1, which is how a real system call
  // reports failure. The functions below follow the same pattern.
  static int open(const char* p, int f, mode_t m) { return call == "open" ? (errno = error, -1) : ::open(p, f, m); }
  static ssize_t write(int fd, const void* d, size_t n) {
    return call == "write" ? (errno = error, -1) : ::write(fd, d, n);
  }
  static int fsync(int fd) { return call == "fsync" ? (errno = error, -1) : ::fsync(fd); }
  static int link(const char* a, const char* b) {
    // With AT_SYMLINK_FOLLOW a symbolic link given as the first path is resolved, and the new name
    // refers to the file behind it. Plain link() on Linux would link the symbolic link itself.
    return call == "link" ? (errno = error, -1) : ::linkat(AT_FDCWD, a, AT_FDCWD, b, AT_SYMLINK_FOLLOW);
  }
  static int rename(const char* a, const char* b) { return call == "rename" ? (errno = error, -1) : ::rename(a, b); }
  static int close(int fd) {
    // The descriptor is really closed even when failure is reported, so the failing cases leak
    // none. errno is set afterwards, so the real close cannot overwrite it.
    const int result = ::close(fd);
    return call == "close" ? (errno = error, -1) : result;
  }
  // The initializers are positional and must stay in the member order of FileCalls.
  static constexpr FileCalls calls{open, write, fsync, link, rename, close};
};

TEST(FileReplacement, CreatesANewFileWithTheUsualPermissions) {
  TemporaryFolder folder;
  const auto path = folder.file("graph.bmp");
  // The umask belongs to the whole process. Fixing it makes the expected mode independent of the
  // environment: 0666 without 022 is 0644. The previous mask is put back right after the save.
  const mode_t mask = ::umask(022);
  replaceFile(path, kNew);
  ::umask(mask);
  EXPECT_EQ(readFileBytes(path), kNew);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, std::filesystem::perms(0644));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"graph.bmp"});
}

TEST(FileReplacement, ReplacesAnExistingFileKeepingItsPermissions) {
  TemporaryFolder folder;
  const auto path = folder.file("graph.bmp");
  writeFile(path, kOld);
  ::chmod(path.c_str(), 0640);
  replaceFile(path, kNew);
  EXPECT_EQ(readFileBytes(path), kNew);
  // 0640 differs from the 0644 a new file gets in the test above, so the mode must have been
  // carried over from the old file.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));
}

TEST(FileReplacement, FollowsASymbolicLinkAndKeepsTheLink) {
  TemporaryFolder folder;
  writeFile(folder.file("real.bmp"), kOld);
  // The link's text is relative and counts from the folder holding the link, not from the current
  // directory. Resolving it against the latter would miss real.bmp.
  std::filesystem::create_symlink("real.bmp", folder.path() / "link.bmp");
  replaceFile(folder.file("link.bmp"), kNew);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.bmp"));
  EXPECT_EQ(readFileBytes(folder.file("real.bmp")), kNew);
  // A dangling link gets its file created.
  std::filesystem::create_symlink("missing.bmp", folder.path() / "dangling.bmp");
  replaceFile(folder.file("dangling.bmp"), kNew);
  EXPECT_EQ(readFileBytes(folder.file("missing.bmp")), kNew);
}

// In a sticky folder anyone may write, a link another user planted must not send a save
// elsewhere; links of the caller or of the folder's owner, and links in other folders, are
// followed as before.
TEST(FileReplacement, ALinkPlantedInAStickySharedFolderIsRefusedUnlessItsOwnerIsTrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of another user are made with lchown, which needs root";
  // Any id but 0 would serve. The test runs as root, so this user is not the caller, and in the
  // refused rows not the folder's owner either.
  constexpr uid_t kOther = 65534;
  TemporaryFolder folder;
  const std::string elsewhere = folder.file("elsewhere"), shared = folder.file("shared");
  std::filesystem::create_directory(elsewhere);
  // Refusal with 70 needs three things together: the sticky bit, a folder others may write, and a
  // link owner who is neither the caller nor the folder's owner. The first two rows meet all
  // three, and each later row breaks one. In 01755, for example, the sticky bit is set but others
  // cannot write.
  const struct {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool throughFolder;  // the link names the folder the target lies in
    int error;
  } cases[] = {
      {"another user's link in a sticky shared folder", 01777, 0, kOther, false, 70},
      {"another user's link to a folder on the way", 01777, 0, kOther, true, 70},
      {"the caller's own link", 01777, 0, 0, false, 0},
      {"the folder owner's link", 01777, kOther, kOther, false, 0},
      {"another user's link in a shared folder without the sticky bit", 0777, 0, kOther, false, 0},
      {"another user's link in a sticky folder only its owner writes", 01755, 0, kOther, false, 0},
  };
  for (const auto& c : cases) {
    // Starting from an empty folder removes the previous row's link, whose name would make symlink
    // fail.
    std::filesystem::remove_all(shared);
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
    // The mode is set separately because the umask would strip bits from a mode given at creation.
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    const std::string victim = elsewhere + "/victim.bmp";
    // A followed link in an earlier row has left the new bytes here, so the old ones are restored
    // for each row.
    writeFile(victim, kOld);
    const std::string link = shared + "/link";
    ASSERT_EQ(::symlink(c.throughFolder ? elsewhere.c_str() : victim.c_str(), link.c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away the victim or its
    // folder.
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const std::string target = c.throughFolder ? link + "/victim.bmp" : link;
    EXPECT_EQ(errorOf(target, kNew), c.error) << c.what;
    EXPECT_EQ(readFileBytes(victim), c.error == 0 ? kNew : kOld) << c.what;
    // Both outcomes keep the link: a refused save touches nothing, and a followed one replaces the
    // file behind it.
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.what;
  }
  // A device is written in place through the link: it is refused all the same.
  const std::string device = shared + "/device";
  // The last row left the folder at 01755, where such a link is followed, so the shared mode has
  // to be set again.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
  ASSERT_EQ(::lchown(device.c_str(), kOther, kOther), 0);
  EXPECT_EQ(errorOf(device, kNew), 70);
}

// The expected number depends on errno and not on the call that failed: EACCES gives 70, ENOSPC
// gives 61 and EIO gives 75.
TEST(FileReplacement, EveryFailingCallLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* call;
    int error;
    int number;
  } cases[] = {
      {"open", EACCES, 70}, {"open", ENOSPC, 61},   {"open", EIO, 75},   {"write", ENOSPC, 61},
      {"write", EIO, 75},   {"write", EACCES, 70},  {"fsync", EIO, 75},  {"fsync", ENOSPC, 61},
      {"close", EIO, 75},   {"rename", EACCES, 70}, {"rename", EIO, 75}, {"rename", ENOSPC, 61},
      {"link", ENOSPC, 61}, {"link", EACCES, 70},   {"link", EIO, 75},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps one case's leftovers out of the next one's listing.
    TemporaryFolder folder;
    const auto path = folder.file("graph.bmp");
    writeFile(path, kOld);
    // The injected functions read these when called, so they must be set before the save.
    // writeFile goes through a stream and is not affected.
    InjectedFailure::call = c.call;
    InjectedFailure::error = c.error;
    EXPECT_EQ(errorOf(path, kNew, InjectedFailure::calls), c.number) << c.call << ' ' << c.error;
    EXPECT_EQ(readFileBytes(path), kOld) << c.call;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"graph.bmp"}) << c.call;
  }
  // The next test borrows functions of InjectedFailure and relies on them reaching the system.
  InjectedFailure::call.clear();
}

// Contents made piece by piece reach the file in order; a write failing after the first
// pieces were written still leaves the old file and no temporary one.
TEST(FileReplacement, ContentsInPiecesAreWrittenInOrderOrNotAtAll) {
  // The empty piece in the middle must neither end the contents nor count as a failure.
  const std::vector<uint8_t> pieces[] = {{1, 2, 3}, {}, {4}, {5, 6}};
  const auto inPieces = [&](const PieceWriter& write) {
    for (const auto& piece : pieces) write(piece);
  };
  TemporaryFolder folder;
  const auto path = folder.file("graph.bmp");
  writeFile(path, kOld);
  replaceFile(path, inPieces);
  EXPECT_EQ(readFileBytes(path), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

  // Static because a lambda used as a plain function cannot capture a local variable.
  static int writesLeft = 0;
  static constexpr FileCalls failsLate{InjectedFailure::open,
                                       [](int fd, const void* d, size_t n) -> ssize_t {
                                         // The counter is tested before it is lowered. Starting
                                         // from 2, two writes go through; the third sees 0 and
                                         // fails with ENOSPC, as does every later one.
                                         return writesLeft-- > 0 ? ::write(fd, d, n) : (errno = ENOSPC, -1);
                                       },
                                       InjectedFailure::fsync,
                                       InjectedFailure::link,
                                       InjectedFailure::rename,
                                       InjectedFailure::close};
  // The successful save above replaced the old contents, so they are put back before the failing
  // one.
  writeFile(path, kOld);
  writesLeft = 2;
  int number = 0;
  // errorOf takes finished bytes, not a callback that writes pieces, so the number is caught here.
  try {
    replaceFile(path, inPieces, failsLate);
  } catch (const RuntimeError& e) {
    number = e.number();
  }
  EXPECT_EQ(number, 61);
  EXPECT_EQ(readFileBytes(path), kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"graph.bmp"});
}

TEST(FileReplacement, ReportsPathsThatCannotBeWritten) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.path() / "sub");
  EXPECT_EQ(errorOf(folder.file("missing/graph.bmp"), kNew), 76);
  EXPECT_EQ(errorOf(folder.file("sub"), kNew), 75);
  EXPECT_EQ(errorOf(folder.file("sub/"), kNew), 52);
  EXPECT_EQ(errorOf("", kNew), 52);
  // A name of 300 characters exceeds the 255 bytes that usual Linux file systems allow, and gives
  // the same 52 as an empty path or one ending in a slash.
  EXPECT_EQ(errorOf(folder.file(std::string(300, 'x')), kNew), 52);
  writeFile(folder.file("plain"), kOld);
  // A plain file in a folder's place gives the same number as a missing folder.
  EXPECT_EQ(errorOf(folder.file("plain/graph.bmp"), kNew), 76);
  // No refused save may create the missing folder or leave a temporary file behind.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"plain", "sub"}));
}

TEST(FileReplacement, WritesDevicesInPlace) {
  // Every write to /dev/full fails with ENOSPC, so the full-disk number is expected.
  EXPECT_EQ(errorOf("/dev/full", kNew), 61);
  EXPECT_EQ(errorOf("/dev/null", kNew), 0);
  // Renaming a new file over the device would have turned it into a regular file.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(FileReplacement, APipeWithoutAReaderFailsAtOnce) {
  TemporaryFolder folder;
  const auto path = folder.file("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // An ordinary blocking open for writing waits until a reader comes, so a save using one would
  // hang here.
  EXPECT_EQ(errorOf(path, kNew), 75);
  EXPECT_TRUE(std::filesystem::is_fifo(path));
}

// Runs `save` in a child process as an unprivileged user (nobody, when the test runs as
// root) and returns the error number it ended with, 0 when it succeeded.
int errorAsUnprivilegedUser(const std::filesystem::path& folder, const std::function<void()>& save) {
  constexpr uid_t kNobody = 65534;
  // The folder is handed over while the process is still root, so that the child may create and
  // rename files in it. The file inside keeps its owner.
  if (::geteuid() == 0 && ::chown(folder.c_str(), kNobody, kNobody) != 0) return -1;
  // Root given up through setuid cannot be regained, so it is done in a child and the remaining
  // tests keep their rights.
  const pid_t child = ::fork();
  if (child == 0) {
    // Groups and group id go first: once the user id is dropped, the process may no longer change
    // them. Status 255 marks a failure here.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(255);
    // _exit ends the child without running exit handlers or flushing buffers copied from the test
    // process. An exit status holds eight bits, enough for numbers such as 70.
    try {
      save();
    } catch (const RuntimeError& e) {
      ::_exit(e.number() & 0xff);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal gives -1, which matches no expected number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileReplacement, AFileTheUserMayNotWriteIsRefusedAndKeepsItsBytes) {
  TemporaryFolder folder;
  const auto path = folder.file("graph.bmp");
  writeFile(path, kOld);
  ::chmod(path.c_str(), 0444);
  // The folder is the user's own, so only the file's mode stands in the way of a rename.
  EXPECT_EQ(errorAsUnprivilegedUser(folder.path(), [&] { replaceFile(path, kNew); }), 70);
  EXPECT_EQ(readFileBytes(path), kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"graph.bmp"});
  // Through a link the same.
  std::filesystem::create_symlink("graph.bmp", folder.path() / "link.bmp");
  EXPECT_EQ(errorAsUnprivilegedUser(folder.path(), [&] { replaceFile(folder.file("link.bmp"), kNew); }), 70);
  EXPECT_EQ(readFileBytes(path), kOld);
  // The owner of a process that may write anything still may, as with any program.
  if (::geteuid() == 0) {
    replaceFile(path, kNew);
    EXPECT_EQ(readFileBytes(path), kNew);
    // The replacement is read-only like the file it replaced, even when root writes it.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, std::filesystem::perms(0444));
  }
}

TEST(FileReplacement, APipeReceivesEveryByteAndAReaderThatLeavesIsErrorSeventyFive) {
  TemporaryFolder folder;
  const auto path = folder.file("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Far more than a pipe holds, so the writer must wait for the reader.
  const std::vector<uint8_t> big(1 << 20, 'p');
  struct Case {
    const char* reader;
    std::size_t bytesRead;
    int number;
  } cases[] = {
      {"all at once", big.size(), 0},
      {"slowly, a page at a time", big.size(), 0},
      {"the first page, then gone", 4096, 75},
  };
  for (const auto& c : cases) {
    // The first pipe tells the test that the reader has opened the fifo, the second brings back
    // how many bytes it received.
    int ready[2], counted[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(counted), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
      // Opened without waiting for a writer; until one comes, a read finds nothing.
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
      (void)!::write(ready[1], "r", 1);
      // The label also selects the reader's behaviour through the prefixes tested below, so
      // rewording one can change the case.
      const std::string how = c.reader;
      std::size_t total = 0;
      char page[4096];
      // Until a writer opens the fifo, read returns 0 just as at the end of the data. After the
      // first bytes, 0 means the writer has closed; -1 means the fifo is empty for the moment.
      for (bool started = false;;) {
        const ssize_t n = ::read(fd, page, sizeof page);
        if (n > 0) {
          started = true;
          total += static_cast<std::size_t>(n);
          if (how.starts_with("the first") && total >= 4096) break;
          if (how.starts_with("slowly")) ::usleep(100);
        } else if (n == 0 && started) {
          break;
        } else {
          ::usleep(100);
        }
      }
      ::close(fd);
      (void)!::write(counted[1], &total, sizeof total);
      ::_exit(0);
    }
    char byte = 0;
    // Waits for the reader's open. A save started earlier could find no reader and fail with 75,
    // as in the test above.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The save runs in the test process itself, so 75 also shows that writing to a departed reader
    // came back as an error and did not end the process with SIGPIPE.
    EXPECT_EQ(errorOf(path, big), c.number) << c.reader;
    std::size_t total = 0;
    ASSERT_EQ(::read(counted[0], &total, sizeof total), static_cast<ssize_t>(sizeof total));
    for (const int fd : {ready[0], ready[1], counted[0], counted[1]}) ::close(fd);
    ::waitpid(reader, nullptr, 0);
    EXPECT_EQ(total, c.bytesRead) << c.reader;
  }
}

TEST(FileReplacement, AProcessKilledMidSaveLeavesOneWholeFileAndNoTemporary) {
  TemporaryFolder folder;
  const auto path = folder.file("graph.bmp");
  // Equal lengths but different bytes: a file cut short or mixed from both saves equals neither.
  const std::vector<uint8_t> first(1 << 20, 'a'), second(1 << 20, 'b');
  writeFile(path, first);
  // The fixed seed repeats the same delays, 0.2 to 20 milliseconds, in every run; where a kill
  // lands still depends on scheduling.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no exit of its own, so the child keeps saving, second first, until it is
      // killed.
      for (int i = 0;; ++i) replaceFile(path, i % 2 ? first : second);
    }
    ::usleep(std::uniform_int_distribution<unsigned>(200, 20000)(random));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const auto bytes = readFileBytes(path);
    // Comparing with == inside ASSERT_TRUE keeps a failure message to the size, not a megabyte of
    // bytes.
    ASSERT_TRUE(bytes == first || bytes == second) << "round " << round << ": " << bytes.size() << " bytes";
  }
  // Whatever a killed writer left is gone after the next save.
  replaceFile(path, first);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"graph.bmp"});
}

}  // namespace
}  // namespace tessil::platform
