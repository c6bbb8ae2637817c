// The exit statuses of the curvetta program, the same for every command.
#pragma once

namespace tessil::host {

/// The command did what it was asked.
inline constexpr int kExitDone = 0;
/// The control raised an error, or the data or a file could not be read or written.
inline constexpr int kExitFailed = 1;
/// The command line (or a call script) cannot be understood.
inline constexpr int kExitMisused = 2;

}  // namespace tessil::host
