// The element tree of a hosted Curvetta, which the hosts read to dump, paint and show it.
#pragma once

#include <string_view>

#include "control/curvetta_control.h"
#include "platform/component/host/hosted_control.h"

namespace tessil::host {

/// The element tree of `control` (a control built with this library offers it); any other
/// control, and a Curvetta of a library built from other headers, raises 438, the
/// description naming what the tree was wanted `for` ("to paint").
control::Curvetta& elementTreeOf(const platform::HostedControl& control, std::string_view use);

}  // namespace tessil::host
