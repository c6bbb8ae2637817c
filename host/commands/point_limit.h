// The control's limit on points and records, as the chart commands explain it.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessil::host {

/// The most points or records the control draws: it counts them in a 16-bit integer.
inline constexpr int64_t kMostPoints = std::numeric_limits<int16_t>::max();

/// The line that follows error 6 when the data held more than kMostPoints `things`
/// ("records", "points"): it names the limit and, unless the data was already reduced,
/// says that --reduce draws it.
std::string pointLimitNote(std::string_view things, bool reduced);

/// Data with more points than the control draws, found while it is read, before any
/// drawing: reported as the control's own error 6, with what() as a second line.
class PointLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The second line of that report for `source` (a file name), read as far as `line`, the
/// line of the first point past the limit; it says that --reduce draws such data.
std::string pointLimitLine(std::string_view source, int line);

}  // namespace tessil::host
