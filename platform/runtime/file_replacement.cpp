// Atomic replacement of a file through a temporary file and a rename.
#include "platform/runtime/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <string_view>
#include <cerrno>
#include <climits>
#include <memory>
#include <chrono>
#include <utility>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

int systemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int systemLink(const char* from, const char* to) { return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW); }

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A link in a sticky folder that anyone may write (/tmp) may have been planted by another
// user to send the save somewhere else. As the kernel's protected_symlinks does, such a
// link is followed only when it belongs to the caller or to the folder's owner; otherwise
// error 70.
void checkLinkOwner(const std::string& link, const struct stat& info) {
  struct stat folder {};
  if (::stat(folderOf(link).c_str(), &folder) != 0) return;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (shared && info.st_uid != ::geteuid() && info.st_uid != folder.st_uid) raiseFileError(EACCES);
}

// The folders on the way to `path` that are links, checked where they lie.
void checkFolderLinks(const std::string& path) {
  for (auto slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) checkLinkOwner(folder, info);
  }
}

// Follows a chain of symbolic links to the path of the file they name (which need not
// exist), each link and each folder on the way that is one checked by checkLinkOwner.
std::string followLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    checkFolderLinks(path);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    checkLinkOwner(path, info);
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0) raiseFileError(errno);
    std::string next(target.data(), static_cast<std::size_t>(length));
    if (next.front() != '/') {
      const auto slash = path.rfind('/');
      if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    }
    path = std::move(next);
  }
  raiseFileError(ELOOP);
}

// One open descriptor, closed on every way out. `close` reports the error a deferred write
// may only show at that point; the destructor, on the way out of a failure, ignores it.
class OpenFile {
 public:
  OpenFile(int fd, const FileCalls& calls) noexcept : fd_(fd), calls_(calls) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) calls_.close(fd_);
  }

  int get() const noexcept { return fd_; }
  // Takes `fd` in place of a descriptor that failed to open.
  void adopt(int fd) noexcept { fd_ = fd; }
  void close() {
    if (calls_.close(std::exchange(fd_, -1)) != 0) raiseFileError(errno);
  }

 private:
  int fd_;
  const FileCalls& calls_;
};

// A temporary file's name, removed unless the rename gave it the target's name.
class TemporaryName {
 public:
  TemporaryName() = default;
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  const std::string& path() const noexcept { return path_; }
  void take(std::string path) noexcept { path_ = std::move(path); }
  void renamed() noexcept { path_.clear(); }

 private:
  std::string path_;
};

struct DirectoryClose {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the whole
// process: the signal is held back for this thread while the writes run, and one that the
// writes themselves raised is taken off again, so the write fails with EPIPE instead.
class BrokenPipeGuard {
 public:
  BrokenPipeGuard() noexcept {
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    blocked_ = pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_) == 0;
  }
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;
  BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;
  ~BrokenPipeGuard() {
    if (!blocked_) return;
    if (!wasPending_) {
      const timespec now{};
      while (sigtimedwait(&pipeSignal_, nullptr, &now) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t pipeSignal_{};
  sigset_t previous_{};
  bool wasPending_ = false;
  bool blocked_ = false;
};

void writeAll(const FileCalls& calls, int fd, std::span<const uint8_t> contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t written = calls.write(fd, contents.data() + done, contents.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      raiseFileError(errno);
    }
    // A write that makes no progress on a regular file means the device is full.
    if (written == 0) raiseFileError(ENOSPC);
    done += static_cast<std::size_t>(written);
  }
}

// Temporary files carry the writer's process id, so a save can tell the leftovers of a
// process killed between naming its file and renaming it from the files of one still saving.
constexpr std::string_view kTemporaryPrefix = ".tessil-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// A fresh number for a temporary name, from the kernel's random source (a name taken already
// is tried again with another). std::random_device would ask the processor what it offers
// first, which under a hypervisor costs more than the whole name.
unsigned temporaryToken() noexcept {
  unsigned token = 0;
  if (::getrandom(&token, sizeof token, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof token)) return token;
  static unsigned counter = 0;
  return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ (++counter * 2654435761u);
}

std::string temporaryName(const std::string& folder, unsigned token) {
  return folder + "/" + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(token) +
         std::string(kTemporarySuffix);
}

void removeLeftovers(const std::string& folder) {
  const std::unique_ptr<DIR, DirectoryClose> dir(::opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix || name.size() <= kTemporarySuffix.size() ||
        name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix)
      continue;
    const std::string_view rest = name.substr(kTemporaryPrefix.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

// Writes in place, for targets that cannot be renamed over (devices, pipes, a terminal).
// Hands each piece `contents` makes to writeAll.
void writePieces(const FileCalls& calls, int fd, const std::function<void(const PieceWriter&)>& contents) {
  contents([&calls, fd](std::span<const uint8_t> piece) { writeAll(calls, fd, piece); });
}

void writeInPlace(const std::string& path, const std::function<void(const PieceWriter&)>& contents,
                  const FileCalls& calls) {
  // Opened without blocking, so a pipe nobody reads fails at once (ENXIO) instead of
  // waiting for a reader; once open, the writes block, so a reader that drains the pipe
  // slowly still receives every byte.
  OpenFile file(calls.open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0), calls);
  if (file.get() < 0) raiseFileError(errno);
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) raiseFileError(errno);
  {
    const BrokenPipeGuard guard;
    writePieces(calls, file.get(), contents);
  }
  file.close();
}

// The descriptor that a name of this process's own descriptors stands for (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), or -1 for any other name.
int descriptorNamed(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (!path.starts_with(folder)) continue;
    const std::string_view number = path.substr(folder.size());
    int fd = -1;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), fd);
    if (ec == std::errc() && end == number.data() + number.size() && !number.empty() && fd >= 0) return fd;
  }
  return -1;
}

// Writes through a descriptor this process was given on a regular file (a shell's "> file"
// or ">> log"), from where the descriptor stands: the kernel's name for it would open the
// file anew at its start, and a rename would replace what the shell appends to.
void writeThroughDescriptor(int fd, const std::function<void(const PieceWriter&)>& contents, const FileCalls& calls) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) raiseFileError(EBADF);
  OpenFile file(::fcntl(fd, F_DUPFD_CLOEXEC, 3), calls);
  if (file.get() < 0) raiseFileError(errno);
  writePieces(calls, file.get(), contents);
  file.close();
}

// A target that exists and that this process may not write keeps its bytes, even where
// the folder would allow a rename over it.
void checkWritable(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) raiseFileError(errno);
}

}  // namespace

const FileCalls& systemFileCalls() {
  static const FileCalls calls{systemOpen, ::write, ::fsync, systemLink, ::rename, ::close};
  return calls;
}

ErrorNumber fileErrorNumber(int errorCode) noexcept {
  switch (errorCode) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return ErrorNumber::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorNumber::DiskFull;
    case ENAMETOOLONG:
    case EINVAL:
      return ErrorNumber::BadFileNameOrNumber;
    default:
      return ErrorNumber::PathFileAccessError;
  }
}

void raiseFileError(int errorCode) { raiseError(fileErrorNumber(errorCode)); }

void replaceFile(const std::string& path, std::span<const uint8_t> contents, const FileCalls& calls) {
  replaceFile(
      path, [contents](const PieceWriter& write) { write(contents); }, calls);
}

void replaceFile(const std::string& path, const std::function<void(const PieceWriter&)>& contents,
                 const FileCalls& calls) {
  if (path.empty() || path.back() == '/') raiseError(ErrorNumber::BadFileNameOrNumber);
  if (path.find('\0') != std::string::npos) raiseError(ErrorNumber::BadFileNameOrNumber);

  if (const int fd = descriptorNamed(path); fd >= 0) {
    struct stat open {};
    if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode)) return writeThroughDescriptor(fd, contents, calls);
  }

  // Links planted by another user are refused before anything is opened through them.
  const std::string target = followLinks(path);

  // stat follows every link, the kernel's own among them (/dev/stdout names a pipe or a
  // terminal through /proc/self/fd), so what is not a regular file is opened by its own
  // name and written in place.
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) raiseFileError(errno);
  if (exists && S_ISDIR(existing.st_mode)) raiseFileError(EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) return writeInPlace(path, contents, calls);
  if (exists) checkWritable(path);

  const std::string folder = folderOf(target);

  removeLeftovers(folder);

  // The new contents go into an unnamed file first, which vanishes by itself if the process
  // dies while writing; it gets a name only for the rename. Where the file system cannot
  // make unnamed files, a named temporary file takes its place. A new file is created with
  // the usual mode, which the kernel narrows by the umask (or the folder's default ACL); a
  // replaced one gets the mode of the file it replaces once it is written.
  const mode_t createMode = exists ? 0600 : 0666;
  TemporaryName temporary;
  OpenFile file(calls.open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode), calls);
  const bool unnamed = file.get() >= 0;
  if (!unnamed) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) raiseFileError(errno);
    for (int attempt = 0; attempt < 16 && file.get() < 0; ++attempt) {
      std::string name = temporaryName(folder, temporaryToken());
      const int fd = calls.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
      if (fd < 0 && errno != EEXIST) raiseFileError(errno);
      if (fd >= 0) {
        temporary.take(std::move(name));
        file.adopt(fd);
      }
    }
    if (file.get() < 0) raiseFileError(EEXIST);
  }

  writePieces(calls, file.get(), contents);
  if (exists && ::fchmod(file.get(), existing.st_mode & 07777) != 0) raiseFileError(errno);
  if (calls.fsync(file.get()) != 0) raiseFileError(errno);
  if (unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    for (int attempt = 0; attempt < 16 && temporary.path().empty(); ++attempt) {
      std::string name = temporaryName(folder, temporaryToken());
      if (calls.link(self.c_str(), name.c_str()) == 0)
        temporary.take(std::move(name));
      else if (errno != EEXIST)
        raiseFileError(errno);
    }
    if (temporary.path().empty()) raiseFileError(EEXIST);
  }
  file.close();
  if (calls.rename(temporary.path().c_str(), target.c_str()) != 0) raiseFileError(errno);
  temporary.renamed();

  // Make the rename itself durable; the new file is complete either way.
  const OpenFile folderFile(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), systemFileCalls());
  if (folderFile.get() >= 0) ::fsync(folderFile.get());
}

}  // namespace tessil::platform
