// Reading, locking and replacing the registry file.
#include "platform/component/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/component/bounded_json.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

namespace {

using nlohmann::json;

// Keeps the registrations of classes, programmatic identifiers, type libraries and interfaces in
// one JSON file. An update takes the lock file first, then reads and checks the whole document,
// changes it in memory and writes it back, so two updates that respect the lock cannot lose each
// other's changes. Lookups read and check the file the same way but take no lock. Damage found on
// the way raises an error and leaves the file as it was.
constexpr int kFormat = 1;
constexpr const char* kSections[] = {"classes", "progIds", "typeLibraries", "interfaces"};

// The text serves as a key under the type library, so 1 and 10 give "1.10", distinct from "1.1".
std::string versionText(uint16_t major, uint16_t minor) { return std::to_string(major) + "." + std::to_string(minor); }

// Flags 0x5 give "restricted" and "hidden"; zero gives an empty array, and bits above 0x4 are not
// recorded.
json libraryFlags(uint16_t flags) {
  json names = json::array();
  if (flags & 0x1) names.push_back("restricted");
  if (flags & 0x2) names.push_back("control");
  if (flags & 0x4) names.push_back("hidden");
  return names;
}

// A file error that names the file and says what is wrong with it.
[[noreturn]] void raiseNamedFileError(int code, const std::string& file, const std::string& what) {
  raiseError(fileErrorNumber(code), file + " " + what + ": " + std::strerror(code));
}

// A registry holds a few entries of a few hundred bytes each; a file far past that is no
// registry, and is not read into memory.
constexpr std::size_t kMostRegistryBytes = std::size_t{16} << 20;

// The file's bytes; none for a file that does not exist yet. A link to nothing is not a
// missing registry: it says where the user meant it to be. What is not a regular file (a
// FIFO, a device) is refused without waiting on it or reading it.
std::string readWhole(const std::string& path) {
  const std::string name = "The registry " + path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int code = errno;
    struct stat link {};
    if (code == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      std::error_code ignored;
      raiseError(
          ErrorNumber::PathNotFound,
          name + " is a link to " + std::filesystem::read_symlink(path, ignored).string() + ", which does not exist");
    }
    if (code == ENOENT) return {};
    raiseNamedFileError(code, name, "cannot be read");
  }
  struct stat status {};
  if (::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    ::close(fd);
    raiseError(ErrorNumber::PathFileAccessError, name + " is " +
                                                     (S_ISFIFO(status.st_mode)   ? "a FIFO"
                                                      : S_ISSOCK(status.st_mode) ? "a socket"
                                                                                 : "a device") +
                                                     ", not a file");
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    if (text.size() > kMostRegistryBytes) {
      ::close(fd);
      raiseError(ErrorNumber::PathFileAccessError,
                 name + " is larger than the " + std::to_string(kMostRegistryBytes >> 20) + " MiB a registry may be");
    }
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int code = errno;
      ::close(fd);
      if (code == EISDIR) raiseError(ErrorNumber::PathFileAccessError, name + " is a folder, not a file");
      raiseNamedFileError(code, name, "cannot be read");
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// Holds the registry's lock file locked for the length of an update. A lock another
// process keeps longer than kLockPatience (a process stopped mid-update) ends the wait
// with an error that names the lock file.
class UpdateLock {
 public:
  explicit UpdateLock(const std::string& registry) {
    const auto patience = registryLockPatience();  // a value it cannot use makes nothing
    const std::filesystem::path folder = std::filesystem::path(registry).parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) raiseNamedFileError(error.value(), "The registry's folder " + folder.string(), "cannot be made");
    const std::string lockPath = registryLockPath(registry);
    const std::string name = "The registry's lock file " + lockPath;
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == EISDIR) raiseError(ErrorNumber::PathFileAccessError, name + " is a folder, not a file");
    if (fd_ < 0) raiseNamedFileError(errno, name, "cannot be opened");
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      if (code == EINTR) continue;
      if (code != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        ::close(fd_);
        if (code == EWOULDBLOCK)
          raiseError(ErrorNumber::PathFileAccessError, name + " has been held by another process for " +
                                                           patienceText(patience) + "; try again once it is done");
        raiseNamedFileError(code, name, "cannot be locked");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;
  ~UpdateLock() { ::close(fd_); }  // closing the only descriptor releases the lock

 private:
  int fd_ = -1;
};

class Document {
 public:
  explicit Document(const std::string& path) : path_(path) {
    const std::string text = readWhole(path);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      root_ = json::object();
      return;
    }
    BoundedJson read = parseBoundedJson(text);
    if (read.tooDeep) damaged("it nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    root_ = std::move(read.document);
    if (root_.is_discarded()) damaged("it is not JSON");
    if (!root_.is_object()) damaged("it is not a JSON object");
    if (root_.contains("format") && root_["format"] != kFormat)
      damaged("its format is " + root_["format"].dump() + ", not " + std::to_string(kFormat));
    for (const char* section : kSections)
      if (root_.contains(section) && !root_[section].is_object())
        damaged(std::string("\"") + section + "\" is not an object");
    validateEntries();
  }

  [[noreturn]] void damaged(const std::string& what) const {
    raiseError(ErrorNumber::PathFileAccessError,
               "The registry " + path_ + " is damaged (" + what + "); repair or remove it");
  }

  // Every entry is checked before anything is changed, so an update never writes over an
  // entry it cannot read.
  void validateEntries() const {
    // Runs a check over the entries of one section. A missing section passes, since write drops
    // empty ones; the entry must be an object before the check may look up fields in it.
    const auto each = [&](const char* name, auto check) {
      const auto s = root_.find(name);
      if (s == root_.end()) return;
      for (const auto& [key, value] : s->items()) {
        const std::string where = std::string("entry ") + key + " of \"" + name + "\"";
        if (!value.is_object()) damaged(where + " is not an object");
        check(key, value, where);
      }
    };
    const auto identifier = [&](const std::string& text, const std::string& where) {
      if (!parseGuid(text)) damaged(where + ": " + text + " is not an identifier");
    };
    each("classes", [&](const std::string& key, const json& c, const std::string& where) {
      identifier(key, where);
      // Called for its check alone: text raises when the field is missing or not a string, and the
      // value is discarded.
      for (const char* field : {"name", "progId", "server", "threadingModel"}) text(c, field, where);
    });
    each("progIds", [&](const std::string&, const json& p, const std::string& where) {
      identifier(text(p, "classId", where), where);
    });
    each("typeLibraries", [&](const std::string& key, const json& versions, const std::string& where) {
      identifier(key, where);
      // Type libraries are nested one level deeper than the other sections: identifier, then
      // version text, then the entry.
      for (const auto& [version, entry] : versions.items()) {
        if (!entry.is_object()) damaged(where + " version " + version + " is not an object");
        text(entry, "library", where + " version " + version);
      }
    });
    each("interfaces", [&](const std::string& key, const json& i, const std::string& where) {
      identifier(key, where);
      const auto owner = i.find("typeLibrary");
      if (owner == i.end() || !owner->is_object()) damaged(where + " names no type library");
      text(*owner, "id", where);
      text(*owner, "version", where);
    });
  }

  // Indexing a missing name inserts null, which is turned into an object so that callers can add
  // to it or erase from it. As this changes the document, lookups go through entry instead.
  json& section(const char* name) {
    json& s = root_[name];
    if (s.is_null()) s = json::object();
    return s;
  }
  // Null means the section or the key is absent. The pointer leads into the document itself and
  // must not be used after that entry is erased.
  const json* entry(const char* sectionName, const std::string& key) const {
    const auto s = root_.find(sectionName);
    if (s == root_.end()) return nullptr;
    const auto e = s->find(key);
    if (e == s->end()) return nullptr;
    if (!e->is_object()) damaged("entry " + key + " of \"" + sectionName + "\" is not an object");
    return &*e;
  }
  std::string text(const json& object, const char* name, const std::string& where) const {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) damaged(where + " has no text \"" + name + "\"");
    return found->get<std::string>();
  }

  void write(const FileCalls& calls) {
    root_["format"] = kFormat;
    // Removing the last entry of a section thus removes the section too.
    for (const char* name : kSections)
      if (root_.contains(name) && root_[name].empty()) root_.erase(name);
    const std::string text = root_.dump(2) + "\n";
    try {
      replaceFile(path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), calls);
    } catch (const RuntimeError& error) {
      raiseError(static_cast<ErrorNumber>(error.number()),
                 "The registry " + path_ + " cannot be written: " + error.description());
    }
  }

  const json& root() const noexcept { return root_; }

 private:
  // A reference to the caller's string, which must outlive the document. Registry passes its own
  // member, which does.
  const std::string& path_;
  json root_;
};

}  // namespace

std::string registryLockPath(const std::string& registry) { return registry + ".lock"; }

std::chrono::milliseconds registryLockPatience() {
  constexpr const char* kVariable = "TESSIL_REGISTRY_LOCK_WAIT";
  const char* text = std::getenv(kVariable);
  if (text == nullptr || *text == '\0') return std::chrono::seconds(10);
  const std::string_view value(text);
  double seconds = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (error != std::errc() || end != value.data() + value.size() || !(seconds >= 0 && seconds <= 3600))
    raiseError(ErrorNumber::InvalidPropertyValue, std::string(kVariable) + " is '" + std::string(value.substr(0, 60)) +
                                                      "', not a number of seconds from 0 to 3600");
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::string patienceText(std::chrono::milliseconds patience) {
  std::string text = std::to_string(patience.count() / 1000);
  if (const auto thousandths = patience.count() % 1000; thousandths != 0) {
    std::string decimals = std::to_string(1000 + thousandths).substr(1);
    decimals.erase(decimals.find_last_not_of('0') + 1);
    text += "." + decimals;
  }
  return text + (patience == std::chrono::seconds(1) ? " second" : " seconds");
}

RegistryLocation locateRegistry() {
  if (const char* explicitPath = std::getenv("TESSIL_REGISTRY"); explicitPath != nullptr && *explicitPath != '\0')
    return {explicitPath, {}};
  std::error_code error;
  std::filesystem::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data = std::filesystem::path(xdg).lexically_normal();
    const auto anchor = data.has_filename() ? data.parent_path() : data.parent_path().parent_path();
    if (!std::filesystem::is_directory(data, error) && !std::filesystem::is_directory(anchor, error))
      return {{}, "XDG_DATA_HOME " + std::string(xdg) + " is not in a folder that exists"};
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {{}, "neither TESSIL_REGISTRY nor HOME is set"};
    if (!std::filesystem::is_directory(home, error))
      return {{}, "HOME " + std::string(home) + " is not a folder that exists"};
    data = std::filesystem::path(home) / ".local" / "share";
  }
  return {(data / "tessil" / "registry.json").string(), {}};
}

std::string registryPath() {
  RegistryLocation location = locateRegistry();
  if (location.path.empty()) raiseError(ErrorNumber::PathNotFound, "No registry: " + location.missing);
  return std::move(location.path);
}

Registry::Registry(std::string path, const FileCalls& calls) : path_(std::move(path)), calls_(calls) {
  if (path_.empty()) raiseError(ErrorNumber::BadFileNameOrNumber, "The registry path is empty");
}

void Registry::add(const ClassRegistration& r) const {
  // The file is JSON, which holds only UTF-8 text; a file name on this system may be any bytes.
  const auto utf8 = [&](const std::string& text, const std::string& what) {
    if (toUtf8(fromUtf8(text)) != text)
      raiseError(ErrorNumber::PathFileAccessError,
                 "The registry " + path_ + " cannot record " + what + ": it is not UTF-8 text");
  };
  utf8(r.className, "the class name");
  utf8(r.progId, "the programmatic identifier");
  utf8(r.libraryPath, "the library path " + r.libraryPath);
  utf8(r.threadingModel, "the threading model");
  utf8(r.typeLibrary.name, "the type library name");
  utf8(r.typeLibrary.helpString, "the type library help string");
  for (const auto& i : r.typeLibrary.interfaces) utf8(i.name, "an interface name");
  const UpdateLock lock(path_);
  Document document(path_);
  const std::string classId = guidText(r.classId);
  const std::string libraryId = guidText(r.typeLibrary.id);
  const std::string version = versionText(r.typeLibrary.majorVersion, r.typeLibrary.minorVersion);
  const json typeLibraryRef = {{"id", libraryId}, {"version", version}};
  document.section("classes")[classId] = {
      {"name", r.className},
      {"progId", r.progId},
      {"server", r.libraryPath},
      {"threadingModel", r.threadingModel},
      {"control", r.control},
      {"toolboxBitmap", {{"library", r.libraryPath}, {"resource", r.toolboxBitmap}}},
      {"miscStatus", {{"content", r.miscStatus}}},
      {"typeLibrary", typeLibraryRef},
  };
  document.section("progIds")[r.progId] = {{"classId", classId}};
  document.entry("typeLibraries", libraryId);  // refuses a damaged entry rather than replace it
  document.section("typeLibraries")[libraryId][version] = {
      {"name", r.typeLibrary.name},     {"helpString", r.typeLibrary.helpString},
      {"locale", r.typeLibrary.locale}, {"flags", libraryFlags(r.typeLibrary.flags)},
      {"library", r.libraryPath},       {"resource", r.typeLibrary.resource},
  };
  for (const auto& i : r.typeLibrary.interfaces)
    document.section("interfaces")[guidText(i.id)] = {{"name", i.name}, {"typeLibrary", typeLibraryRef}};
  document.write(calls_);
}

// Takes out only what still belongs to this registration. The class and the type library are
// judged separately by their recorded library path, so entries since taken over by another library
// file survive.
void Registry::remove(const ClassRegistration& r) const {
  const UpdateLock lock(path_);
  Document document(path_);
  const std::string classId = guidText(r.classId);
  const std::string libraryId = guidText(r.typeLibrary.id);
  const std::string version = versionText(r.typeLibrary.majorVersion, r.typeLibrary.minorVersion);

  std::size_t changed = 0;
  const json* registeredClass = document.entry("classes", classId);
  // A class that is already gone counts as ours, so that a programmatic identifier left behind can
  // still be removed. Paths are compared as text: two spellings of one file do not match.
  const bool classIsOurs =
      registeredClass == nullptr || document.text(*registeredClass, "server", "class " + classId) == r.libraryPath;
  if (classIsOurs) {
    if (registeredClass != nullptr) changed += document.section("classes").erase(classId);
    const json* progId = document.entry("progIds", r.progId);
    // The identifier may have been registered for another class meanwhile; then it stays.
    if (progId != nullptr && document.text(*progId, "classId", "identifier " + r.progId) == classId)
      changed += document.section("progIds").erase(r.progId);
  }

  // Stays true when the version is not recorded, so interfaces still pointing to it are cleaned up
  // as well.
  bool typeLibraryIsOurs = true;
  if (const json* versions = document.entry("typeLibraries", libraryId)) {
    const auto entry = versions->find(version);
    if (entry != versions->end()) {
      if (!entry->is_object()) document.damaged("type library " + libraryId + " " + version + " is not an object");
      typeLibraryIsOurs = document.text(*entry, "library", "type library " + libraryId) == r.libraryPath;
      if (typeLibraryIsOurs) {
        json& all = document.section("typeLibraries");
        changed += all[libraryId].erase(version);
        // With its last version gone the library entry would be an empty object, so it goes too.
        if (all[libraryId].empty()) all.erase(libraryId);
      }
    }
  }
  if (typeLibraryIsOurs)
    for (const auto& i : r.typeLibrary.interfaces) {
      const std::string id = guidText(i.id);
      const json* entry = document.entry("interfaces", id);
      if (entry == nullptr) continue;
      const json& owner = (*entry)["typeLibrary"];
      // Both identifier and version must match: when 1.0 is removed, an interface that now points
      // to 1.1 is kept.
      if (owner["id"] == libraryId && owner["version"] == version) changed += document.section("interfaces").erase(id);
    }
  // Nothing to remove leaves the file untouched, or absent.
  if (changed != 0) document.write(calls_);
}

// Goes from identifier to class identifier to class entry. Either entry missing gives no result,
// while a malformed one raises. The file is read anew on each call, so changes by other processes
// are seen.
std::optional<RegisteredClass> Registry::findProgId(std::string_view progId) const {
  const Document document(path_);
  const std::string name(progId);
  const json* entry = document.entry("progIds", name);
  if (entry == nullptr) return std::nullopt;
  const std::string classId = document.text(*entry, "classId", "identifier " + name);
  const auto id = parseGuid(classId);
  if (!id) document.damaged("identifier " + name + " names the class " + classId);
  const json* registeredClass = document.entry("classes", classId);
  if (registeredClass == nullptr) return std::nullopt;
  const std::string where = "class " + classId;
  RegisteredClass found;
  found.classId = *id;
  found.className = document.text(*registeredClass, "name", where);
  found.progId = document.text(*registeredClass, "progId", where);
  found.libraryPath = document.text(*registeredClass, "server", where);
  found.threadingModel = document.text(*registeredClass, "threadingModel", where);
  const auto control = registeredClass->find("control");
  // The flag is optional: absent or not a boolean, it reads as false instead of counting as
  // damage.
  found.control = control != registeredClass->end() && control->is_boolean() && control->get<bool>();
  return found;
}

// The text is the checked document written out again, not the file's own bytes, so spacing may
// differ; a missing file gives "{}".
std::string Registry::contents() const { return Document(path_).root().dump(2); }

}  // namespace tessil::platform
