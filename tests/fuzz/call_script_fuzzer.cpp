// Any text as a call script: the parser and every member it reaches must fail cleanly.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "host/call_script.h"
#include "host/library_registration.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The scripts register the library in a registry of the fuzzer's own, never the user's.
  const auto registry = std::filesystem::temp_directory_path() / ("tessil-fuzz-registry-" + std::to_string(::getpid()) + ".json");
  ::setenv("TESSIL_REGISTRY", registry.c_str(), 1);
  // The library stays mapped for the whole run: its coverage counters are read after every
  // input, also after the script's control has let the library go.
  if (::dlopen(tessil::host::defaultLibraryPath().c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr)
    std::fprintf(stderr, "cannot load the component library: %s\n", ::dlerror());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, diagnostics;
  const int status = tessil::host::runCallScript(script, "fuzz", out, diagnostics);
  if (status != tessil::host::kScriptCompleted && status != tessil::host::kScriptMalformed) __builtin_trap();
  return 0;
}
