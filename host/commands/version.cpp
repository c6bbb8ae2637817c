// The version line, from the project's version at configure time.
#include "host/commands/version.h"

namespace tessil::host {

std::string_view versionLine() { return "curvetta (tessil) " TESSIL_VERSION; }

}  // namespace tessil::host
