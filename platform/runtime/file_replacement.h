// Writing a whole file so that a failure never leaves a mix of old and new bytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

/// The system calls the file replacement makes, so tests can fail each one in turn.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  /// Gives a file a further name, following a link given as `from` (linkat).
  int (*link)(const char* from, const char* to);
  int (*rename)(const char* from, const char* to);
  int (*close)(int fd);
};

/// The calls of the operating system.
const FileCalls& systemFileCalls();

/// Replaces the file at `path` with `contents`. A regular file (or a missing one) is
/// replaced atomically: a temporary file in the same folder is written, flushed to disk
/// and renamed over the target, keeping the target's permission bits, so a failure leaves
/// the old file byte for byte and no temporary file behind (the temporary file has no name
/// while it is written, and one left by a process killed just before its rename is removed
/// by the next save into that folder). A new file gets the mode 0666 less the umask. A
/// target this process may not write (by its mode or ACL) is refused with error 70 and left
/// as it is. A symbolic link is followed and the file it points to replaced, except that a
/// link (the target's, or a folder's on the way) in a sticky folder anyone may write is
/// followed only when it belongs to the caller or to that folder's owner: error 70
/// otherwise, as the kernel's protected_symlinks has it. A name of one of this process's
/// descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N) open on a regular file is written
/// through that descriptor, where it stands (a shell's ">> log" is appended to, not
/// replaced). A target that
/// exists but is not a regular file (a device, a pipe, a terminal, /dev/stdout) is written
/// in place: a pipe without a reader fails at once, one with a reader receives every byte
/// however slowly it is read, and one whose reader goes away fails with error 75. Failures
/// raise the runtime's file errors: 52 for a name that cannot be a file, 61 for a full
/// disk, 70 where writing is not permitted, 75 for a folder or other access error, 76 for a
/// folder that does not exist.
void replaceFile(const std::string& path, std::span<const uint8_t> contents,
                 const FileCalls& calls = systemFileCalls());

/// Writes one piece of a file's contents.
using PieceWriter = std::function<void(std::span<const uint8_t> piece)>;
/// The same replacement with contents made piece by piece: `contents` is called once with
/// a writer and hands it the pieces in order, so a large file needs no buffer of its size.
void replaceFile(const std::string& path, const std::function<void(const PieceWriter&)>& contents,
                 const FileCalls& calls = systemFileCalls());

/// The runtime's file error number for an errno value.
ErrorNumber fileErrorNumber(int errorCode) noexcept;

/// The runtime's file error for an errno value.
[[noreturn]] void raiseFileError(int errorCode);

}  // namespace tessil::platform
