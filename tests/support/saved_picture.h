// The plot surface as saveGraph writes it, read back with the independent decoder.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "control/curvetta_control.h"
#include "platform/runtime/color.h"
#include "tests/support/bmp_reader.h"

namespace tessil::testing {

/// Saves the control's plot surface with saveGraph into a folder of its own and reads the
/// file back; nothing when the decoder does not read it.
std::optional<DecodedImage> savedPicture(control::Curvetta& control);

/// Whether `image` holds `line` along the whole of row `row` and `background` everywhere
/// else; a failure names the first pixels that differ.
::testing::AssertionResult showsOnlyRow(const DecodedImage& image, int row, platform::Rgb line,
                                        platform::Rgb background);

}  // namespace tessil::testing
