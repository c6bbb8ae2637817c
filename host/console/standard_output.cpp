// Writing standard output through a buffer that keeps the reason of a failed write.
#include "host/console/standard_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessil::host {

void holdStandardDescriptors() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open returns the lowest free number, which is `fd` itself.
    const int held = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (held >= 0 && held != fd) ::close(held);
  }
}

DescriptorBuffer::DescriptorBuffer(int fd) noexcept : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

DescriptorBuffer::~DescriptorBuffer() { drain(); }

bool DescriptorBuffer::writeOut(const char* data, std::size_t size) noexcept {
  while (size > 0 && error_ == 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return error_ == 0;
}

bool DescriptorBuffer::drain() noexcept {
  const bool written = writeOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

std::streamsize DescriptorBuffer::xsputn(const char_type* s, std::streamsize n) {
  const auto size = static_cast<std::size_t>(n);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }
  // What does not fit goes straight out after what is buffered.
  if (!drain() || !writeOut(s, size)) return 0;
  return n;
}

bool isWritable(int fd) noexcept {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool namesStandardOutput(const std::string& path) noexcept {
  if (path == "-") return true;
  // The kernel's names say so even when descriptor 1 is closed, and writing then fails.
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
    if (path == name) return true;
  // A closed descriptor 1 is held by /dev/null (holdStandardDescriptors), which /dev/null
  // itself must not be taken for.
  struct stat target {
  }, output{};
  return isWritable(1) && ::stat(path.c_str(), &target) == 0 && ::fstat(1, &output) == 0 &&
         target.st_dev == output.st_dev && target.st_ino == output.st_ino;
}

bool finishStandardOutput(std::ostream& out, const DescriptorBuffer& buffer, std::string_view who, std::ostream& err) {
  out.flush();
  if (out && buffer.error() == 0) return true;
  err << who << ": error writing standard output: "
      << (buffer.error() != 0 ? std::strerror(buffer.error()) : "the stream failed") << '\n';
  err.flush();
  return false;
}

}  // namespace tessil::host
