// Any text as a call script: the parser and every member it reaches must fail cleanly.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "host/script/call_script.h"
#include "host/hosting/library_registration.h"
#include "host/script/recordset_arguments.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

const tessil::fuzzing::Sandbox* sandbox = nullptr;

// Records in memory only: a database argument would let an input open files or connections.
bool readMemoryRecords(const nlohmann::json& object, tessil::platform::Variant& out) {
  return object.contains("records") && tessil::host::readRecordsetArgument(object, out);
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The run's working folder is the sandbox, so a relative name written stays there. A script
// that writes files and names a folder (a '/', or an escape that could make one) is left out,
// apart from the two devices the corpus uses.
bool writesOutsideTheSandbox(const std::string& script) {
  const std::string text = lowered(script);
  if (text.find("savegraph") == std::string::npos && text.find("snapshot") == std::string::npos) return false;
  std::string rest = text;
  for (const std::string device : {"\"/dev/null\"", "\"/dev/full\""})
    for (auto at = rest.find(device); at != std::string::npos; at = rest.find(device)) rest.erase(at, device.size());
  return rest.find_first_of("/\\") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The scripts register the library in a registry of the fuzzer's own, never the user's,
  // kept outside the sandbox that is emptied after every input.
  const auto registry =
      std::filesystem::temp_directory_path() / ("tessil-fuzz-registry-" + std::to_string(::getpid()) + ".json");
  ::setenv("TESSIL_REGISTRY", registry.c_str(), 1);
  // The library stays mapped for the whole run: its coverage counters are read after every
  // input, also after the script's control has let the library go.
  if (::dlopen(tessil::host::defaultLibraryPath().c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr)
    std::fprintf(stderr, "cannot load the component library: %s\n", ::dlerror());
  static const tessil::fuzzing::Sandbox folder;
  sandbox = &folder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (writesOutsideTheSandbox(text)) return 0;
  std::istringstream script(text);
  std::ostringstream out, diagnostics;
  const int status = tessil::host::runCallScript(script, "fuzz", out, diagnostics, readMemoryRecords);
  if (status != tessil::host::kScriptCompleted && status != tessil::host::kScriptMalformed) __builtin_trap();
  sandbox->clear();
  return 0;
}
