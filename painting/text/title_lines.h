// A title broken into lines that fit the room above the plot surface.
#pragma once

#include <string_view>
#include <vector>

#include "painting/text/chart_fonts.h"
#include "painting/text/shaped_text.h"

namespace tessil::host {

/// The title as it is painted: its lines, top to bottom, and the scale of its font.
struct TitleLines {
  std::vector<ShapedText> lines;
  double scale = 0;
};

/// `text` (code points, as shownCodePoints gives them) in `font` at `setSize` pixels, in a
/// room `width` by `height`. One line at the largest scale (at most 1) that fits, down to
/// kFloorSize; a title too long for that is broken into two lines, after a space where
/// there is one and between two characters where there is none (never inside a cluster),
/// at the largest scale at which both fit across and one above the other; where even the
/// floor size cannot hold it in two lines, the second is cut and ends in an ellipsis. Only
/// the characters two lines could hold are ever shaped, so a title of any length costs a
/// bounded time. Errors as ChartFonts::shape.
TitleLines breakTitle(ChartFonts& fonts, std::u32string_view text, const platform::Font& font, double setSize,
                      double width, double height);

}  // namespace tessil::host
