// A private working folder for fuzz targets that can make the control write files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessil::fuzzing {

/// Moves the process into a fresh folder of its own under the system's temporary folder, so
/// a relative name written by an input lands there; `clear` empties it after each input,
/// so saved pictures never pile up. The folder goes when the process ends normally. Made in
/// LLVMFuzzerInitialize, before libFuzzer reads its corpus: corpus folders and the artifact
/// prefix must then be given as absolute paths (scripts/fuzz does).
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessil-fuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) std::abort();
    path_ = pattern;
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }

  void clear() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tessil::fuzzing
