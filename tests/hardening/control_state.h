// Everything a host can observe of a control, to compare what a call leaves with what it should.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::testing {

using Texts = std::vector<std::string>;

/// What the plot surface shows, as far as a row cares: its size in pixels and a hash of its
/// pixels, with whether every pixel is the background colour.
struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  uint64_t hash = 0;
  bool blank = false;
  friend bool operator==(const Surface&, const Surface&) = default;
};

/// The extents (compared bit for bit, so a stored NaN is seen), the ten tick texts and the
/// title, every colour and font size the properties set, where the layout put each element,
/// and the surface itself.
struct ControlState {
  std::array<uint64_t, 4> extentBits{};  // maxX, minX, maxY, minY
  Texts x, y;
  std::string title;
  std::vector<platform::OleColor> xColors, yColors;
  std::vector<float> xFontSizes, yFontSizes;
  platform::OleColor graphBack = 0, graphFore = 0, titleColor = 0;
  float titleFontSize = 0;
  /// Left, top, width and height of the frame, the plot surface, the title and the ten tick
  /// labels, in that order.
  std::vector<float> geometry;
  Surface surface;

  /// The extents as doubles, in the order maxX, minX, maxY, minY.
  std::array<double, 4> extents() const;
  void setExtents(std::array<double, 4> values);
  /// The surface after a clear: the same size, every pixel the background colour.
  Surface cleared() const;

  friend bool operator==(const ControlState&, const ControlState&) = default;
};

ControlState stateOf(const control::Curvetta& control);
std::ostream& operator<<(std::ostream& out, const ControlState& state);

/// What a row expects the call to do to the state it started from.
using StateChange = std::function<void(ControlState&)>;

/// One bad (or borderline) input of one member: the arguments as a host passes them, the
/// error number (0 for success) and what the state should be afterwards, as a change to the
/// state before. `surface` names what the surface should show when the change cannot say it
/// in advance: a curve drawn anew.
struct MatrixRow {
  enum class SurfaceAfter { AsChanged, NewCurve };

  std::string what;
  std::vector<platform::Variant> arguments;
  int32_t error;
  StateChange change;
  SurfaceAfter surface = SurfaceAfter::AsChanged;
  /// What a query returns; a row without it expects the empty result of every other member.
  std::optional<double> returns = std::nullopt;
  /// Checks of what lies outside the control (files), run after the call.
  std::function<void()> alsoCheck = nullptr;
  /// Run on the drawn control before the state is taken, for rows that start elsewhere.
  std::function<void(control::Curvetta&)> prepare = nullptr;
};

/// A control at its design size, shown, with '.' as the decimal separator and a reference
/// curve drawn (the table (0, 0), (10, 5), (20, 2)), so that a row that leaves something
/// unchanged is told apart from one that resets it.
std::unique_ptr<control::Curvetta> drawnControl();

/// Runs every row through the dispatch interface on a fresh drawn control and checks the
/// error number and the state left. `dispatchId` names the member.
void checkRows(int32_t dispatchId, const std::vector<MatrixRow>& rows);

// Arguments as hosts pass them.
platform::Variant arrayArgument(std::vector<platform::ArrayBound> bounds, const std::vector<double>& elements);
/// A point table (1 to 2, 1 to n): row 1 x, row 2 y.
platform::Variant pointTable(const std::vector<double>& xs, const std::vector<double>& ys);
/// The by-reference form of `value`, which the test keeps alive for the whole run.
platform::Variant byReference(platform::Variant value);

/// "###.###" with '.' for `value`, the text a tick label shows.
std::string tickText(double value);

inline const StateChange kUnchanged = [](ControlState&) {};

}  // namespace tessil::testing
