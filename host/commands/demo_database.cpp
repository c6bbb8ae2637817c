// Building the demo's database from its SQL text, once per text.
#include "host/commands/demo_database.h"

#include "platform/recordsets/sqlite_library.h"
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

using platform::ErrorNumber;

// FNV-1a: a cache key, not a safeguard; a text that changes gets another name.
std::string textHash(std::string_view text) {
  // The state is unsigned, so the multiplication wraps modulo 2^64 by definition.
  uint64_t hash = 0xcbf29ce484222325;
  for (const char c : text) {
    // Plain char may be signed: byte 0xE9 would then widen to 0xffffffffffffffe9 and disturb the
    // upper bits, so one text could get different names on different platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

struct DatabaseClose {
  void operator()(sqlite3* db) const { platform::sqlite().sqlite3_close(db); }
};

// The file under construction; removed unless it was renamed into place.
class TemporaryFile {
 public:
  // mkstemp writes the name it chose over the X's in path_, creating the file as it does. The
  // descriptor is closed at once because SQLite opens the file by name.
  explicit TemporaryFile(const std::filesystem::path& pattern) : path_(pattern.string()) {
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) {
      const std::error_code error(errno, std::generic_category());
      path_.clear();
      platform::raiseError(ErrorNumber::PathFileAccessError,
                           "cannot create a file in " + pattern.parent_path().string() + ": " + error.message());
    }
    ::close(fd);
  }
  // An empty path_ means there is nothing to remove: renameTo clears it on success, while an error
  // unwinding past this object leaves it set.
  ~TemporaryFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const noexcept { return path_; }
  // Replaces an existing target in one step, which needs both names on one filesystem;
  // demoDatabase puts them in one folder.
  void renameTo(const std::filesystem::path& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) {
      const std::error_code error(errno, std::generic_category());
      platform::raiseError(ErrorNumber::PathFileAccessError,
                           "cannot write " + target.string() + ": " + error.message());
    }
    path_.clear();
  }

 private:
  std::string path_;
};

void runScript(const std::string& path, std::string_view sql) {
  sqlite3* opened = nullptr;
  // Without SQLITE_OPEN_CREATE the file must already exist; SQLite takes the empty one from
  // TemporaryFile as an empty database.
  const int status = platform::sqlite().sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
  // Owned before the status is checked, because SQLite usually hands out a handle that needs
  // closing even when opening fails.
  const std::unique_ptr<sqlite3, DatabaseClose> db(opened);
  if (status != SQLITE_OK)
    platform::raiseError(ErrorNumber::RecordsetSourceError,
                         db ? platform::sqlite().sqlite3_errmsg(db.get()) : platform::sqlite().sqlite3_errstr(status));
  char* message = nullptr;
  if (platform::sqlite().sqlite3_exec(db.get(), std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // The text is copied before sqlite3_free releases SQLite's buffer.
    const std::string text = message ? message : platform::sqlite().sqlite3_errmsg(db.get());
    platform::sqlite().sqlite3_free(message);
    platform::raiseError(ErrorNumber::RecordsetSourceError, "the demo's readings do not build: " + text);
  }
}

// Whether the cached file is still a sound database: the cache is ours to throw away, so
// a file damaged on disk is built again rather than failing every run.
bool soundDatabase(const std::filesystem::path& path) {
  sqlite3* opened = nullptr;
  const int status = platform::sqlite().sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  const std::unique_ptr<sqlite3, DatabaseClose> db(opened);
  if (status != SQLITE_OK) return false;
  bool sound = false;
  // quick_check answers with a single row "ok" or with rows describing problems; with no row at
  // all, sound stays false.
  const auto check = [](void* result, int columns, char** values, char**) {
    *static_cast<bool*>(result) = columns == 1 && values[0] != nullptr && std::string_view(values[0]) == "ok";
    return 0;
  };
  return platform::sqlite().sqlite3_exec(db.get(), "PRAGMA quick_check", check, &sound, nullptr) == SQLITE_OK && sound;
}

}  // namespace

// A relative or empty XDG_CACHE_HOME is passed over: "cache" with HOME "/home/u" gives
// /home/u/.cache/tessil.
std::filesystem::path demoCacheFolder(const char* xdgCacheHome, const char* home) {
  if (xdgCacheHome != nullptr && std::filesystem::path(xdgCacheHome).is_absolute())
    return std::filesystem::path(xdgCacheHome) / "tessil";
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".cache" / "tessil";
  platform::raiseError(ErrorNumber::PathNotFound, "no cache folder: neither XDG_CACHE_HOME nor HOME is set");
}

std::filesystem::path demoDatabase(const std::filesystem::path& folder, std::string_view sql) {
  const auto database = folder / ("readings-" + textHash(sql) + ".sqlite");
  std::error_code error;
  // With the error_code overload a missing file is simply false, not an exception;
  // create_directories then sets error afresh.
  if (std::filesystem::is_regular_file(database, error) && soundDatabase(database)) return database;
  std::filesystem::create_directories(folder, error);
  if (error)
    platform::raiseError(ErrorNumber::PathFileAccessError,
                         "cannot create the cache folder " + folder.string() + ": " + error.message());
  TemporaryFile building(folder / ("readings-" + textHash(sql) + ".XXXXXX"));
  // runScript closes its connection before returning, so the file is complete and no longer open
  // when it is renamed.
  runScript(building.path(), sql);
  building.renameTo(database);
  return database;
}

}  // namespace tessil::host
