// The control's limit on points and records, as the chart commands explain it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessil::host {

/// The most points or records the control draws: it counts them in a 16-bit integer.
inline constexpr int64_t kMostPoints = 32767;

/// The line that follows error 6 when the data held more than kMostPoints `things`
/// ("records", "points"): it names the limit and, unless the data was already reduced,
/// says that --reduce draws it.
std::string pointLimitNote(std::string_view things, bool reduced);

}  // namespace tessil::host
