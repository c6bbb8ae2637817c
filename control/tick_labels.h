// The tick-label rule: five labels of one axis written from a low and a high value.
#pragma once

#include "platform/elements/label_array.h"

namespace tessil::control {

/// Writes labels 0, 4, 2, 1, 3 in that order: low, high, the midpoint, then the points
/// halfway between the midpoint as label 2 shows it and each end. Every text is "###.###"
/// with `decimalSeparator`, and label 2 is read back with the same separator. A sum that
/// overflows raises error 6; labels written before it keep their new texts.
void writeTickLabels(platform::LabelArray& labels, double low, double high, char16_t decimalSeparator);

}  // namespace tessil::control
