// How far a line of text reaches from its origin.
#pragma once

namespace tessil::host {

/// A line of text's extent at its font's own size, from its origin (on the baseline):
/// `inkLeft` to `inkRight` across (the ink and the advance together), `ascent` above the
/// baseline and `descent` below.
struct TextExtent {
  double inkLeft = 0;
  double inkRight = 0;
  double ascent = 0;
  double descent = 0;
  double width() const noexcept { return inkRight - inkLeft; }
  double height() const noexcept { return ascent + descent; }
};

}  // namespace tessil::host
