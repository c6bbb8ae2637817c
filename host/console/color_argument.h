// Colours as users type them on the command line: names, #RRGGBB, or a colour value.
#pragma once

#include <optional>
#include <string_view>

#include "platform/runtime/color.h"

namespace tessil::host {

/// "red", "navy" (the sixteen basic colour names and a few more), "#RRGGBB", or a decimal
/// 32-bit colour value such as -2147483643 for a system colour; nothing when it is none of these.
std::optional<platform::OleColor> parseColorArgument(std::string_view text);

}  // namespace tessil::host
