// Files the painter keeps in the user's cache folder: where they are, reading and rewriting them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessil::host {

/// The file `name` in tessil/ of $XDG_CACHE_HOME (when absolute) or of ~/.cache; none when
/// neither is set, and none when the cache folder could only be made in a path that does not
/// exist (a HOME that is not there, an XDG_CACHE_HOME whose parent is not there): the cache
/// is then skipped, and nothing is made.
std::optional<std::filesystem::path> userCacheFile(std::string_view name);

/// The values of the environment variables `names` as one text ("NAME=value" lines), for a
/// cache whose answers depend on them.
std::string environmentKey(std::initializer_list<const char*> names);

/// The whole file at `path`; none when it cannot be read or is larger than `largest` bytes.
std::optional<std::string> readCacheFile(const std::filesystem::path& path, std::size_t largest);

/// Replaces the file at `path` with `contents` atomically, making its folder when needed. A
/// cache that cannot be written is passed over: nothing is raised.
void writeCacheFile(const std::filesystem::path& path, std::span<const uint8_t> contents) noexcept;

}  // namespace tessil::host
