// The explanation of an overflow of the control's point counter.
#include "host/commands/point_limit.h"

namespace tessil::host {

namespace {

// A count as the messages write it, its thousands grouped ("32,767").
std::string grouped(int64_t count) {
  std::string digits = std::to_string(count);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

std::string pointLimitNote(std::string_view things, bool reduced) {
  const std::string most = grouped(kMostPoints) + " " + std::string(things);
  if (reduced) return "even reduced to the plot's pixel columns there are more than the " + most + " the control draws";
  return "the control draws at most " + most + "; --reduce draws more, reduced to what the plot shows";
}

std::string pointLimitLine(std::string_view source, int line) {
  return std::string(source) + " has more than " + grouped(kMostPoints) + " points, the most the control draws (line " +
         std::to_string(line) + " is point " + grouped(kMostPoints + 1) +
         "); --reduce draws it reduced to what the plot shows";
}

}  // namespace tessil::host
