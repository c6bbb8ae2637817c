// A line of text as glyphs: runs of one face and one direction, in the order they are seen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "painting/text/font_matcher.h"

namespace tessil::host {

/// A glyph of a run: its index in the run's face, its pen position from the run's start
/// (x right, y up, design units of the face) and the byte of the run's text its cluster
/// starts at.
struct ShapedGlyph {
  uint32_t index = 0;
  int64_t x = 0;
  int64_t y = 0;
  uint32_t cluster = 0;
};

/// Glyphs of one face, shaped in one direction: `text` is the run's UTF-8 in reading order,
/// `glyphs` go from left to right as seen (for a right-to-left run, from the end of its text
/// to its start), `advance` is the run's width, all in the face's design units.
struct ShapedRun {
  FontFile font;
  /// Where the run's text starts in the line's text, in bytes.
  uint32_t start = 0;
  /// False for a fallback face, which may have another weight and slant than the element's
  /// font asks for (a bold title's CJK in a face that has no bold): `weight` (100 to 900)
  /// and `italic` then say what the face has, so every form shows the same face.
  bool ownStyle = true;
  int weight = 400;
  bool italic = false;
  int64_t unitsPerEm = 1;
  int64_t advance = 0;
  bool rightToLeft = false;
  std::string text;
  std::vector<ShapedGlyph> glyphs;
  /// Pixels per design unit at `size` pixels.
  double scale(double size) const noexcept { return size / static_cast<double>(unitsPerEm); }
};

/// A shaped line: its runs from left to right, the face whose line metrics it takes (the
/// element's own), and the text it shows (UTF-8, in reading order, without the characters
/// that draw nothing: controls and direction marks). Its extent is proportional to the size,
/// so one shaping serves every size.
struct ShapedText {
  std::vector<ShapedRun> runs;
  FontFile lineFace;
  std::string text;
  bool empty() const noexcept { return text.empty(); }
  /// The width of the line at `size` pixels.
  double advance(double size) const noexcept {
    double width = 0;
    for (const ShapedRun& run : runs) width += static_cast<double>(run.advance) * run.scale(size);
    return width;
  }
  /// The families of its faces, each once, in the order of the runs.
  std::vector<std::string> families() const {
    std::vector<std::string> names;
    for (const ShapedRun& run : runs) {
      bool seen = false;
      for (const std::string& name : names) seen = seen || name == run.font.family;
      if (!seen) names.push_back(run.font.family);
    }
    return names;
  }
};

}  // namespace tessil::host
