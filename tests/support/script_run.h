// Running a call script in a test and keeping what it printed.
#pragma once

#include <sstream>
#include <string>

#include "host/script/call_script.h"

namespace tessil::testing {

/// The exit status of a script run and what it wrote to its two streams.
struct ScriptRun {
  int status;
  std::string out;
  std::string diagnostics;
};

/// Runs `script` against a new control; diagnostics name the script `name`.
inline ScriptRun runScript(const std::string& script, const host::ObjectArgumentReader& readObject = {},
                           const std::string& name = "test.script") {
  std::istringstream in(script);
  std::ostringstream out, diagnostics;
  const int status = host::runCallScript(in, name, out, diagnostics, readObject);
  return {status, out.str(), diagnostics.str()};
}

}  // namespace tessil::testing
