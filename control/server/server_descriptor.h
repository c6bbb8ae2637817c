// The registration descriptor of tessil: the one class it serves and its resources.
#pragma once

#include "platform/component/server/server_runtime.h"

namespace tessil::control {

/// What each of the library's entry points hands the runtime: the class Curvetta
/// (programmatic identifier tessil.Curvetta, apartment threading, a control, MiscStatus
/// 164241, toolbox bitmap 30000) and the resources TYPELIB 1, BITMAP 30000 and VERSION 1.
const platform::ServerDescriptor& serverDescriptor() noexcept;

}  // namespace tessil::control
