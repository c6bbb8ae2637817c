// The tick-label rule.
#include "control/tick_labels.h"

#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/number_format.h"

namespace tessil::control {

using platform::fp::add;
using platform::fp::divide;

void writeTickLabels(platform::LabelArray& labels, double low, double high, char16_t decimalSeparator) {
  auto write = [&](int16_t index, double value) {
    labels.item(index).setCaption(platform::formatTickNumber(value, decimalSeparator));
  };
  // The midpoint lives only in the text of label 2: the quarter labels are worked out from
  // it as displayed, rounded to three decimals.
  auto midpointShown = [&] { return platform::readLeadingNumber(labels.item(2).caption(), decimalSeparator); };
  write(0, low);
  write(4, high);
  write(2, divide(add(low, high), 2));
  write(1, divide(add(midpointShown(), low), 2));
  write(3, divide(add(midpointShown(), high), 2));
}

}  // namespace tessil::control
