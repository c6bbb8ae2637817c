// The message that names the control's limit of points.
#include "host/commands/point_limit.h"

namespace tessil::host {

std::string pointLimitLine(std::string_view source) {
  return std::string(source) + " has more than " + std::to_string(kMaxPoints) +
         " points, the most the control draws";
}

}  // namespace tessil::host
