// Breaking a title after a space or between characters, and cutting its second line.
#include "painting/text/title_lines.h"

#include <algorithm>
#include <cmath>

#include "painting/text/label_fitting.h"

namespace tessil::host {

namespace {

constexpr char32_t kEllipsis = 0x2026;
// A hair under the exact ratio, as the labels fit.
constexpr double kFitMargin = 1.0 - 1e-6;

bool isSpace(char32_t point) { return point == U' ' || point == 0xA0 || point == 0x3000; }

// True for a character that belongs to the cluster before it, so a line never starts with it.
bool continuesCluster(char32_t point) {
  return (point >= 0x300 && point <= 0x36F) || (point >= 0x483 && point <= 0x489) ||
         (point >= 0x591 && point <= 0x5C7) || (point >= 0x610 && point <= 0x61A) ||
         (point >= 0x64B && point <= 0x65F) || point == 0x670 || (point >= 0x6D6 && point <= 0x6ED) ||
         (point >= 0x900 && point <= 0x903) || (point >= 0x93A && point <= 0x94F) ||
         (point >= 0x951 && point <= 0x957) || point == 0x962 || point == 0x963 || (point >= 0x981 && point <= 0x983) ||
         point == 0x200C || point == 0x200D || (point >= 0xFE00 && point <= 0xFE0F) ||
         (point >= 0x1F3FB && point <= 0x1F3FF) || (point >= 0xE0020 && point <= 0xE007F) ||
         (point >= 0xE0100 && point <= 0xE01EF) || (point >= 0x1AB0 && point <= 0x1AFF) ||
         (point >= 0x20D0 && point <= 0x20FF);
}

std::u32string_view trimmed(std::u32string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

class Breaker {
 public:
  Breaker(ChartFonts& fonts, const platform::Font& font, double setSize) : fonts_(fonts), font_(font), size_(setSize) {}

  double width(std::u32string_view text) { return fonts_.measure(fonts_.shape(text, font_, false), size_).width(); }

  // The longest prefix of `text` (at least one character) whose width is at most `most`,
  // with `tail` after it; widths grow with the prefix, so it is searched by halves.
  std::size_t longestPrefix(std::u32string_view text, double most, std::u32string_view tail = {}) {
    std::size_t low = 1, high = text.size();
    while (low < high) {
      const std::size_t middle = low + (high - low + 1) / 2;
      std::u32string probe(text.substr(0, middle));
      probe += tail;
      if (width(probe) <= most)
        low = middle;
      else
        high = middle - 1;
    }
    // A line never ends inside a cluster.
    while (low > 1 && low < text.size() && continuesCluster(text[low])) --low;
    return low;
  }

  // `text` in at most two lines of width `most`: the second is cut and ends in an ellipsis
  // where the rest is longer, or where the text `continues` past what was given; `cut` tells
  // whether it was.
  std::vector<std::u32string> lines(std::u32string_view text, double most, bool continues, bool& cut) {
    cut = false;
    if (!continues && width(text) <= most) return {std::u32string(text)};
    std::size_t end = longestPrefix(text, most);
    std::size_t next = end;
    // After the last space that leaves the first line at least a quarter of what fits; a
    // word longer than that is broken between two characters.
    for (std::size_t j = end; j > end / 4; --j) {
      if (j < text.size() && isSpace(text[j])) {
        end = j;
        next = j + 1;
        break;
      }
    }
    const std::u32string_view first = trimmed(text.substr(0, end));
    const std::u32string_view rest = trimmed(text.substr(std::min(next, text.size())));
    std::vector<std::u32string> result{std::u32string(first.empty() ? text.substr(0, end) : first)};
    if (rest.empty() && !continues) return result;
    if (!continues && width(rest) <= most) {
      result.emplace_back(rest);
      return result;
    }
    cut = true;
    const std::u32string ellipsis(1, kEllipsis);
    std::u32string second(rest.empty() ? std::u32string()
                                       : trimmed(rest.substr(0, longestPrefix(rest, most, ellipsis))));
    second += ellipsis;
    result.push_back(std::move(second));
    return result;
  }

  ShapedText shaped(std::u32string_view text) { return fonts_.shape(text, font_); }

 private:
  ChartFonts& fonts_;
  const platform::Font& font_;
  double size_;
};

}  // namespace

TitleLines breakTitle(ChartFonts& fonts, std::u32string_view text, const platform::Font& font, double setSize,
                      double width, double height) {
  TitleLines title;
  if (text.empty() || !(width > 0 && height > 0) || !(setSize > 0)) return title;
  const double floorScale = std::min(1.0, kFloorSize / setSize);
  // Hardly a glyph is narrower than half a pixel at the floor size: two lines hold no more.
  const auto most = static_cast<std::size_t>(std::min(4.0 * width / floorScale + 64, 1e6));
  const std::u32string_view capped = text.substr(0, std::min(text.size(), most));
  Breaker breaker(fonts, font, setSize);

  const bool continues = capped.size() < text.size();
  // Kept for later runs only where it may well be the line shown.
  ShapedText whole = fonts.shape(capped, font, capped.size() <= 512);
  const TextExtent extent = fonts.measure(whole, setSize);
  const double scale = fittingScale(extent, width, height);
  if (!continues && width / extent.width() * kFitMargin >= floorScale) {
    title.lines.push_back(std::move(whole));
    // Too low for its room even at the floor size, it keeps that size and reaches out.
    title.scale = std::max(scale, floorScale);
    return title;
  }

  // Two lines: first at the scale that gives them about the room's width each and lets them
  // stand one above the other, then, where the second would be cut, at the floor size.
  const double twoHigh = height / (2 * extent.height()) * kFitMargin;
  double twoScale = std::clamp(std::min(2 * width / extent.width() * 0.9, twoHigh), floorScale, 1.0);
  bool cut = false;
  auto lines = breaker.lines(capped, width / twoScale * kFitMargin, continues, cut);
  if (cut && twoScale > floorScale) {
    twoScale = floorScale;
    lines = breaker.lines(capped, width / twoScale * kFitMargin, continues, cut);
  }
  for (const auto& line : lines) title.lines.push_back(breaker.shaped(line));
  title.scale = twoScale;
  return title;
}

}  // namespace tessil::host
