// The version line that --version prints.
#pragma once

#include <string_view>

namespace tessil::host {

/// "curvetta (tessil) X.Y.Z": the program's name and the version of the tree it was built from.
std::string_view versionLine();

}  // namespace tessil::host
