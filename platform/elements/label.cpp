// Label properties that need validation.
#include "platform/elements/label.h"

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

void Label::setAlignment(int16_t value) {
  if (value < 0 || value > 2) raiseError(ErrorNumber::InvalidPropertyValue);
  alignment_ = static_cast<Alignment>(value);
}

}  // namespace tessil::platform
