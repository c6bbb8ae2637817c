// Standard output that knows when it could not be written, and descriptors 0 to 2 held.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tessil::host {

/// Takes descriptors 0, 1 and 2 when the process was started without them: each becomes
/// /dev/null opened the wrong way round, so that using it fails (EBADF) rather than reaching
/// a file the program opens later and that would get that number.
void holdStandardDescriptors() noexcept;

/// A buffer over a descriptor (standard output by default) that remembers the first reason
/// a write failed; nothing more is written after one has.
class DescriptorBuffer final : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd = 1) noexcept;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  ~DescriptorBuffer() override;

  /// The errno of the first failed write, 0 while every write has succeeded.
  int error() const noexcept { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;

 private:
  bool drain() noexcept;
  bool writeOut(const char* data, std::size_t size) noexcept;

  int fd_;
  int error_ = 0;
  // Left unset: only what is written is read, and zeroing it would touch every page.
  std::array<char, 64 * 1024> buffer_;
};

/// True when `fd` is open for writing (a closed standard output held by
/// holdStandardDescriptors is not).
bool isWritable(int fd) noexcept;

/// True when `path` names standard output: "-", a name the kernel gives descriptor 1
/// (/dev/stdout, /dev/fd/1, /proc/self/fd/1), or a name of the very file descriptor 1 is
/// open on (the same device and inode). A picture written there goes out alone.
bool namesStandardOutput(const std::string& path) noexcept;

/// Flushes `out` over `buffer`. When that or an earlier write failed, prints "WHO: error
/// writing standard output: REASON" on `err` and returns false.
bool finishStandardOutput(std::ostream& out, const DescriptorBuffer& buffer, std::string_view who, std::ostream& err);

}  // namespace tessil::host
