// The user's cache folder and its files.
#include "painting/text/user_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "platform/runtime/file_replacement.h"

namespace tessil::host {

std::optional<std::filesystem::path> userCacheFile(std::string_view name) {
  std::error_code error;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    const auto cache = std::filesystem::path(xdg).lexically_normal();
    const auto anchor = cache.has_filename() ? cache.parent_path() : cache.parent_path().parent_path();
    if (std::filesystem::is_directory(cache, error) || std::filesystem::is_directory(anchor, error))
      return cache / "tessil" / name;
    return std::nullopt;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && std::filesystem::is_directory(home, error))
    return std::filesystem::path(home) / ".cache" / "tessil" / name;
  return std::nullopt;
}

std::string environmentKey(std::initializer_list<const char*> names) {
  std::string key;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    key += std::string(name) + '=' + (value ? value : "") + '\n';
  }
  return key;
}

std::optional<std::string> readCacheFile(const std::filesystem::path& path, std::size_t largest) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> contents;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) <= largest) {
    try {
      std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
      }
      // A file that shrank while it was read is another file than the one measured.
      if (done == bytes.size()) contents = std::move(bytes);
    } catch (const std::exception&) {
      // Too large to hold: as good as none.
    }
  }
  ::close(fd);
  return contents;
}

void writeCacheFile(const std::filesystem::path& path, std::span<const uint8_t> contents) noexcept {
  try {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    platform::replaceFile(path.string(), contents);
  } catch (const std::exception&) {
    // Without the cache the next run works its answers out again; the picture is the same.
  }
}

}  // namespace tessil::host
