// Walks kept packed until their image is read set the pixels the walks set one by one.
#include "platform/elements/pending_walks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tessil::platform {
namespace {

constexpr int32_t kWidth = 400, kHeight = 300;
constexpr Rgb kBack{255, 255, 255}, kInk{0, 0, 0}, kRed{255, 0, 0};

// Bresenham's classic integer walk, pixel by pixel.
void reference(std::vector<Rgb>& pixels, const PixelWalk& w) {
  int x = w.x, y = w.y;
  const int dx = std::abs(w.xEnd - x), dy = -std::abs(w.yEnd - y);
  const int sx = x < w.xEnd ? 1 : -1, sy = y < w.yEnd ? 1 : -1;
  for (int error = dx + dy;;) {
    pixels[static_cast<std::size_t>(y * kWidth + x)] = w.color;
    if (x == w.xEnd && y == w.yEnd) return;
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x += sx;
    if (twice <= dx) error += dx, y += sy;
  }
}

TEST(PendingWalks, SetThePixelsOfTheirWalksInDrawingOrder) {
  // Chained steps short and long (past a byte's reach), a repeat of the last pixel, a jump
  // elsewhere, a change of colour over pixels already set, and walks back over the curve.
  const std::vector<PixelWalk> walks{{0, 0, 0, 0, kInk},       {0, 0, 1, 2, kInk},       {1, 2, 1, 2, kInk},
                                     {1, 2, 2, 2, kInk},       {2, 2, 399, 150, kInk},   {399, 150, 250, 299, kInk},
                                     {250, 299, 250, 0, kInk}, {10, 10, 12, 9, kInk},    {12, 9, 12, 9, kRed},
                                     {12, 9, 200, 200, kRed},  {200, 200, 0, 299, kRed}, {0, 299, 0, 299, kInk},
                                     {0, 299, 127, 172, kInk}, {127, 172, 0, 45, kInk},  {0, 45, 399, 44, kRed}};
  std::vector<Rgb> expected(kWidth * kHeight, kBack);
  for (const PixelWalk& walk : walks) reference(expected, walk);

  PendingWalks pending;
  std::vector<Rgb> together(kWidth * kHeight, kBack);
  for (const PixelWalk& walk : walks) pending.add(walk);
  EXPECT_FALSE(pending.empty());
  pending.drawInto(together.data(), kWidth, kHeight);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(together, expected);

  // Taken on and written one at a time, after a clear that drops what was pending.
  std::vector<Rgb> oneByOne(kWidth * kHeight, kBack);
  pending.add({5, 5, 300, 5, kRed});
  pending.clear();
  for (const PixelWalk& walk : walks) {
    pending.add(walk);
    pending.drawInto(oneByOne.data(), kWidth, kHeight);
  }
  EXPECT_EQ(oneByOne, expected);
}

}  // namespace
}  // namespace tessil::platform
