// What tells a file is still the one a kept answer was made from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessil::host {

/// A file's size, modification and change times (nanoseconds), inode and device: any
/// rewrite, replacement, copy over it or change of its mode gives another stamp.
struct FileStamp {
  int64_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  int64_t inode = 0;
  int64_t device = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The stamp of the file at `path` (links followed); none when there is nothing there.
std::optional<FileStamp> fileStamp(const std::string& path);

/// A path with its stamp as it was when an answer was made from it (none: it was absent).
struct StampedFile {
  std::string path;
  std::optional<FileStamp> stamp;
  friend bool operator==(const StampedFile&, const StampedFile&) = default;
};

/// `path` with its stamp now.
inline StampedFile stampedNow(std::string path) {
  auto stamp = fileStamp(path);
  return {std::move(path), stamp};
}

/// True while the file at `file.path` is as stamped (absent if it was absent).
inline bool unchanged(const StampedFile& file) { return fileStamp(file.path) == file.stamp; }

}  // namespace tessil::host
