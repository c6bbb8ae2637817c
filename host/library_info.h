// `curvetta info`: a component library's version data and type library, as text.
#pragma once

#include <ostream>

#include "platform/component/host/component_library.h"

namespace tessil::host {

/// Prints the library's version data and then its type library, read through the type
/// information calls. A library without either resource, or with a damaged one, raises
/// error 75 or 429 saying which.
void printLibraryInfo(const platform::ComponentLibrary& library, std::ostream& out);

}  // namespace tessil::host
