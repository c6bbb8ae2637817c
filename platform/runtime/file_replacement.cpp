// Atomic replacement of a file through a temporary file and a rename.
#include "platform/runtime/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <string_view>
#include <cerrno>
#include <climits>
#include <random>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

int systemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int systemLink(const char* from, const char* to) { return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW); }

// Follows a chain of symbolic links to the path of the file they name (which need not exist).
std::string followLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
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

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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

std::string temporaryName(const std::string& folder, unsigned token) {
  return folder + "/" + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(token) +
         std::string(kTemporarySuffix);
}

void removeLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix || name.size() <= kTemporarySuffix.size() ||
        name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix)
      continue;
    const std::string_view rest = name.substr(kTemporaryPrefix.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

mode_t defaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes in place, for targets that cannot be renamed over (devices, pipes).
void writeInPlace(const std::string& path, std::span<const uint8_t> contents, const FileCalls& calls) {
  // Non-blocking, so a pipe nobody reads fails at once instead of waiting for a reader.
  const int fd = calls.open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) raiseFileError(errno);
  try {
    writeAll(calls, fd, contents);
  } catch (...) {
    calls.close(fd);
    throw;
  }
  if (calls.close(fd) != 0) raiseFileError(errno);
}

}  // namespace

const FileCalls& systemFileCalls() {
  static const FileCalls calls{systemOpen, ::write, ::fsync, systemLink, ::rename, ::close};
  return calls;
}

void raiseFileError(int errorCode) {
  switch (errorCode) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP: raiseError(ErrorNumber::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: raiseError(ErrorNumber::PermissionDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: raiseError(ErrorNumber::DiskFull);
    case ENAMETOOLONG:
    case EINVAL: raiseError(ErrorNumber::BadFileNameOrNumber);
    default: raiseError(ErrorNumber::PathFileAccessError);
  }
}

void replaceFile(const std::string& path, std::span<const uint8_t> contents, const FileCalls& calls) {
  if (path.empty() || path.back() == '/') raiseError(ErrorNumber::BadFileNameOrNumber);
  if (path.find('\0') != std::string::npos) raiseError(ErrorNumber::BadFileNameOrNumber);

  const std::string target = followLinks(path);
  struct stat existing{};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) raiseFileError(errno);
  if (exists && S_ISDIR(existing.st_mode)) raiseFileError(EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) return writeInPlace(target, contents, calls);

  const std::string folder = folderOf(target);
  const mode_t mode = exists ? (existing.st_mode & 07777) : defaultFileMode();

  removeLeftovers(folder);

  // The new contents go into an unnamed file first, which vanishes by itself if the process
  // dies while writing; it gets a name only for the rename. Where the file system cannot
  // make unnamed files, a named temporary file takes its place.
  std::random_device entropy;
  std::string temporary;
  int fd = calls.open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const bool unnamed = fd >= 0;
  if (!unnamed) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) raiseFileError(errno);
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
      temporary = temporaryName(folder, entropy());
      fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST) raiseFileError(errno);
    }
    if (fd < 0) raiseFileError(EEXIST);
  }

  bool closed = false;
  bool named = !unnamed;
  try {
    writeAll(calls, fd, contents);
    if (::fchmod(fd, mode) != 0) raiseFileError(errno);
    if (calls.fsync(fd) != 0) raiseFileError(errno);
    if (unnamed) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      for (int attempt = 0; attempt < 16 && !named; ++attempt) {
        temporary = temporaryName(folder, entropy());
        named = calls.link(self.c_str(), temporary.c_str()) == 0;
        if (!named && errno != EEXIST) raiseFileError(errno);
      }
      if (!named) raiseFileError(EEXIST);
    }
    closed = true;
    if (calls.close(fd) != 0) raiseFileError(errno);
    if (calls.rename(temporary.c_str(), target.c_str()) != 0) raiseFileError(errno);
  } catch (...) {
    if (!closed) calls.close(fd);
    if (named) ::unlink(temporary.c_str());
    throw;
  }
  // Make the rename itself durable; the new file is complete either way.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

}  // namespace tessil::platform
