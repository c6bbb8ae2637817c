// Font size validation.
#include "platform/elements/font.h"

#include <cmath>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

// Passes a valid size through unchanged, so a setter can check and store it in one expression.
float acceptFontSize(float size) {
  if (!std::isfinite(size) || size <= 0 || size > kMaxFontSize) raiseError(ErrorNumber::InvalidPropertyValue);
  return size;
}

}  // namespace tessil::platform
