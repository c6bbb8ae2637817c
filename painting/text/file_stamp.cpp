// File stamps from stat.
#include "painting/text/file_stamp.h"

#include <sys/stat.h>

namespace tessil::host {

namespace {

// Seconds are widened to 64 bits before multiplying, so a narrower time_t cannot overflow: 2 s and
// 5 ns give 2000000005.
int64_t nanoseconds(const struct timespec& time) { return int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& path) {
  struct stat status {};
  // Any failure of stat gives no stamp, not just a missing file.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{static_cast<int64_t>(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim),
                   static_cast<int64_t>(status.st_ino), static_cast<int64_t>(status.st_dev)};
}

}  // namespace tessil::host
