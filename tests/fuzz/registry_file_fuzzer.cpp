// Any bytes as the registry file: lookups, registering and unregistering on it must either
// work and leave a file that reads back, or fail with a runtime error and leave the file
// exactly as it was. Nothing else may escape, and no temporary file may stay behind.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/component/registry.h"
#include "platform/runtime/runtime_error.h"
#include "tests/fuzz/fuzz_property.h"

using namespace tessil::platform;

namespace {

using tessil::fuzzing::fail;
using tessil::fuzzing::require;

std::string& folder() {
  static std::string path;
  return path;
}

std::string registryFile() { return folder() + "/registry.json"; }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ClassRegistration sample(const std::string& library) {
  ClassRegistration r;
  r.classId = guid("{A182CE30-9F18-4D4E-8013-70DBAE7F7F03}");
  r.className = "Curvetta";
  r.progId = "tessil.Curvetta";
  r.libraryPath = library;
  r.threadingModel = "Apartment";
  r.control = true;
  r.toolboxBitmap = 30000;
  r.miscStatus = 164241;
  r.typeLibrary.id = guid("{4C851A1D-2A5F-41B6-97E6-C5B5D5CEADAF}");
  r.typeLibrary.majorVersion = 1;
  r.typeLibrary.name = "tessil";
  r.typeLibrary.flags = 0x2;
  r.typeLibrary.resource = 1;
  r.typeLibrary.interfaces = {{guid("{F174BC4F-C118-4F07-AB8A-67B2A70DD32B}"), "_Curvetta"},
                              {guid("{93F379AF-9013-4C51-9880-0CEE0CE2A11C}"), "__Curvetta"}};
  return r;
}

// Runs `step`; true when it raised a runtime error (any other exception escapes and is a
// finding).
template <typename Step>
bool raises(Step step) {
  try {
    step();
    return false;
  } catch (const RuntimeError& error) {
    require(error.number() != 0 && !error.description().empty(), "a registry error without number or description");
    return true;
  }
}

bool readable(const Registry& registry) {
  return !raises([&] { registry.contents(); });
}

// The programmatic identifiers the document names, for lookups of entries it holds.
std::vector<std::string> progIdsIn(const std::string& text) {
  std::vector<std::string> names;
  const auto document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_object() || !document.contains("progIds") || !document["progIds"].is_object()) return names;
  for (const auto& [key, value] : document["progIds"].items()) {
    if (names.size() == 8) break;
    names.push_back(key);
  }
  return names;
}

void noTemporaryFilesLeft() {
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    const std::string name = entry.path().filename().string();
    require(name == "registry.json" || name == "registry.json.lock", "a temporary file stayed behind");
  }
}

void runInput(const std::string& bytes) {
  const std::string path = registryFile();
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
  const Registry registry(path);
  const ClassRegistration ours = sample("/usr/lib/libtessil.so");

  if (!readable(registry)) {
    // A damaged registry refuses every operation and is never written over.
    require(raises([&] { registry.findProgId(ours.progId); }), "a lookup read a damaged registry");
    require(raises([&] { registry.add(ours); }), "registering wrote over a damaged registry");
    require(raises([&] { registry.remove(ours); }), "unregistering wrote over a damaged registry");
    require(fileBytes(path) == bytes, "a damaged registry was changed");
    noTemporaryFilesLeft();
    return;
  }

  for (const std::string& name : progIdsIn(bytes))
    require(!raises([&] { registry.findProgId(name); }), "a lookup failed on a registry that reads");
  require(!raises([&] { registry.remove(ours); }), "unregistering failed on a registry that reads");
  require(readable(registry), "unregistering left a registry that does not read back");
  require(!raises([&] { registry.add(ours); }), "registering failed on a registry that reads");
  require(readable(registry), "registering left a registry that does not read back");
  const auto found = registry.findProgId(ours.progId);
  require(found && found->libraryPath == ours.libraryPath && found->classId == ours.classId,
          "a registration did not read back");
  require(!raises([&] { registry.remove(ours); }), "unregistering what was just registered failed");
  require(!registry.findProgId(ours.progId), "an unregistered class is still found");

  // A library path of any bytes (file names are bytes): recorded as it is, or refused with
  // the file left alone.
  // A document that reads is UTF-8 throughout, so some of its bytes are turned into others.
  std::string oddPath = "/" + bytes.substr(0, 64);
  for (std::size_t i = 1; i < oddPath.size(); i += 3) oddPath[i] = static_cast<char>(oddPath[i] ^ 0x80);
  const ClassRegistration odd = sample(oddPath);
  const std::string before = fileBytes(path);
  if (raises([&] { registry.add(odd); })) {
    require(fileBytes(path) == before, "a refused registration changed the registry");
  } else {
    require(readable(registry), "an odd registration left a registry that does not read back");
    const auto oddFound = registry.findProgId(odd.progId);
    require(oddFound && oddFound->libraryPath == odd.libraryPath, "an odd registration did not read back");
  }
  noTemporaryFilesLeft();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string path = (std::filesystem::temp_directory_path() / "tessil-registry-fuzz-XXXXXX").string();
  if (::mkdtemp(path.data()) == nullptr) fail("no folder to work in");
  folder() = path;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runInput(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
