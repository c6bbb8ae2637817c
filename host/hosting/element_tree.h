// The element tree of a hosted Curvetta, which the hosts read to dump, paint and show it.
#pragma once

#include <string_view>

#include "control/curvetta_control.h"
#include "platform/component/host/hosted_control.h"
#include "tessil/component/unknown.h"

namespace tessil::host {

/// The element tree of `control` (a control built with this library offers it); any other
/// control, and a Curvetta of a library built from other headers, raises 438, the
/// description naming what the tree was wanted `for` ("to paint"). Asked from a thread
/// other than the control's, it raises the component model's wrong-thread error instead.
control::Curvetta& elementTreeOf(const platform::HostedControl& control, std::string_view use);
/// The same for any interface of a control (its dual interface, as a typed chart lends it).
control::Curvetta& elementTreeOf(platform::Unknown& control, std::string_view use);

}  // namespace tessil::host
