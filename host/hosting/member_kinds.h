// The kind of call each of the control's members takes, as its rows give it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessil::host {

/// The kind of call member `name` (in any case) takes: invoke_flag::kPropertyPut for a
/// property, kMethod | kPropertyGet otherwise; none for a name the control does not have. A
/// call by name given it need not read the control's type information to learn it, which
/// costs more than a whole chart of a few points.
std::optional<uint16_t> memberKind(std::string_view name) noexcept;

}  // namespace tessil::host
