// Geometry setters of host elements and their validation.
#include "platform/elements/element.h"

#include <cmath>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

float acceptPosition(float value) {
  if (!std::isfinite(value)) raiseError(ErrorNumber::InvalidPropertyValue);
  return value;
}

float acceptLength(float value) {
  if (!std::isfinite(value) || value < 0) raiseError(ErrorNumber::InvalidPropertyValue);
  return value;
}

}  // namespace

void Element::setLeft(float value) { left_ = acceptPosition(value); }

void Element::setTop(float value) { top_ = acceptPosition(value); }

void Element::setWidth(float value) {
  const float accepted = acceptLength(value);
  const float previous = width_;
  width_ = accepted;
  try {
    sizeChanged();
  } catch (...) {
    // An element that cannot take the size keeps the one it had.
    width_ = previous;
    throw;
  }
}

void Element::setHeight(float value) {
  const float accepted = acceptLength(value);
  const float previous = height_;
  height_ = accepted;
  try {
    sizeChanged();
  } catch (...) {
    height_ = previous;
    throw;
  }
}

}  // namespace tessil::platform
