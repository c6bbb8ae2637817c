// The explanation of an overflow of the control's point counter.
#include "host/commands/point_limit.h"

namespace tessil::host {

// Words the messages for data past the point limit; the figures are written out in the text, so
// they must change together with kMostPoints.
std::string pointLimitNote(std::string_view things, bool reduced) {
  const std::string most = "32,767 " + std::string(things);
  if (reduced) return "even reduced to the plot's pixel columns there are more than the " + most + " the control draws";
  return "the control draws at most " + most + "; --reduce draws more, reduced to what the plot shows";
}

// With one header line and no skipped lines, `line` is 32769 for point 32,768.
std::string pointLimitLine(std::string_view source, int line) {
  return std::string(source) + " has more than 32,767 points, the most the control draws (line " +
         std::to_string(line) + " is point 32,768); --reduce draws it reduced to what the plot shows";
}

}  // namespace tessil::host
