// Any text as a call script: the parser and every member it reaches must fail cleanly.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/call_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, diagnostics;
  const int status = tessil::host::runCallScript(script, "fuzz", out, diagnostics);
  if (status != tessil::host::kScriptCompleted && status != tessil::host::kScriptMalformed) __builtin_trap();
  return 0;
}
