// The call-script host: one control driven by a script of one command a line.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

#include "host/console/exit_status.h"
#include "host/hosting/control_view.h"
#include "host/hosting/library_registration.h"
#include "host/script/script_arguments.h"

namespace tessil::host {

/// Exit statuses of a script run.
inline constexpr int kScriptCompleted = kExitDone;
inline constexpr int kScriptFailed = kExitFailed;
inline constexpr int kScriptMalformed = kExitMisused;

/// The longest line a script may have (16 MiB); a longer one is a malformed line.
inline constexpr std::size_t kMaxScriptLineBytes = std::size_t{16} << 20;

/// Runs a call script against a new control, created as tessil.Curvetta by createCurvetta
/// from `library` (empty: the registry as it is), which `verbose` is told of, and driven
/// through its dispatch interface. Commands: `resize W H`, `show`,
/// `dump`, `trace on|off`, `decimal "SEP"`, `snapshot "FILE.png"` (the whole control as a
/// PNG), and `MEMBER ARG...` with JSON arguments. A UTF-8 byte-order mark before the first
/// line is skipped. Results, errors ("error N: DESCRIPTION")
/// and the trace go to `out` in call order; only a malformed line is reported on
/// `diagnostics`, naming the script and line, and stops the run with kScriptMalformed. A
/// control that cannot be created is reported there too, and the run ends with
/// kScriptFailed. With a `view`, the control shows in it from the start: it gets the
/// surface's notices and answers the message box, is brought up to date after each
/// command, and once the script has run to its end it keeps the control until the user is
/// done.
int runCallScript(std::istream& script, const std::string& scriptName, std::ostream& out, std::ostream& diagnostics,
                  const ObjectArgumentReader& readObject = {}, ControlView* view = nullptr,
                  const std::string& library = defaultLibraryPath(), std::ostream* verbose = nullptr);

}  // namespace tessil::host
