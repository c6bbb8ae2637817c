// A control made the way a host makes one: created, sized to the design size and shown.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "control/curvetta_control.h"
#include "platform/runtime/runtime_error.h"
#include "tests/support/error_of.h"

namespace tessil::control {

inline constexpr float kDesignWidth = 6495;
inline constexpr float kDesignHeight = 4710;

using testing::errorOf;

/// The five captions of a label array.
inline std::vector<std::u16string> captions(const platform::LabelArray& labels) {
  std::vector<std::u16string> texts;
  for (int16_t i = 0; i < labels.count(); ++i) texts.push_back(labels.item(i).caption());
  return texts;
}

class ShownControl : public ::testing::Test {
 protected:
  ShownControl() : control(services()) {
    control.resize(kDesignWidth, kDesignHeight);
    control.show();
  }
  static HostServices services() {
    HostServices s;
    s.decimalSeparator = u'.';
    return s;
  }
  Curvetta control;
};

}  // namespace tessil::control
