// The most points the control draws, and how a table or query beyond it is reported.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessil::host {

/// The control counts points in 16-bit integers: more than this always ends in its error 6.
inline constexpr int32_t kMaxPoints = 32767;

/// Data with more points than the control draws, found before the drawing. Reported as the
/// control's own error 6, with what() as a second line.
class PointLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The second line of the report for `source` (a file name, "the query"): it names the
/// limit.
std::string pointLimitLine(std::string_view source);

}  // namespace tessil::host
