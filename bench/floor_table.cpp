// The floor of `curvetta table FILE.csv -o FILE.bmp`: the same picture by the shortest path.
// Reads "x,y" rows after a header, scans the extents, maps the points as the control's
// renderer does (the 10 of headroom above the largest y, the plot surface's interior in
// twips, 15 twips a pixel), draws one Bresenham line per segment into a plain 24-bit
// buffer and writes the BMP, so that its file holds the very pixels the control's does.
// No checks and no durable save: it is a yardstick for the benchmark, not a tool.
// usage: floor_table FILE.csv OUT.bmp
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The plot surface at the control's design size: its interior in twips and in pixels.
constexpr double kWidthTwips = 5520.75;
constexpr double kHeightTwips = 3297;
constexpr int kWidth = 368;
constexpr int kHeight = 220;
constexpr double kTwipsPerPixel = 15;
constexpr double kHeadroom = 10;

void putLittleEndian(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;

  std::FILE* in = std::fopen(argv[1], "rb");
  std::fseek(in, 0, SEEK_END);
  const long size = std::ftell(in);
  std::fseek(in, 0, SEEK_SET);
  std::vector<char> text(static_cast<std::size_t>(size));
  std::fread(text.data(), 1, text.size(), in);
  std::fclose(in);

  std::vector<double> xs, ys;
  const char* p = static_cast<const char*>(std::memchr(text.data(), '\n', text.size())) + 1;
  const char* end = text.data() + text.size();
  while (p < end) {
    double x = 0, y = 0;
    p = std::from_chars(p, end, x).ptr + 1;
    p = std::from_chars(p, end, y).ptr + 1;
    xs.push_back(x);
    ys.push_back(y);
  }

  double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
  for (std::size_t i = 1; i < xs.size(); ++i) {
    minX = std::min(minX, xs[i]);
    maxX = std::max(maxX, xs[i]);
    minY = std::min(minY, ys[i]);
    maxY = std::max(maxY, ys[i]);
  }
  maxY += kHeadroom;
  // The renderer's mapping: the x scale a little short of the width, the lowest y a tenth
  // of a unit above the bottom edge.
  const double s = kWidthTwips / (maxX - minX);
  const double scaleX = s - std::min(0.1, 0.01 * std::fabs(s));
  const double scaleY = kHeightTwips / (maxY - minY);
  const double baseY = minY - 0.1;

  const int rowBytes = (kWidth * 3 + 3) & ~3;
  const int pixelBytes = rowBytes * kHeight;
  std::vector<unsigned char> file(static_cast<std::size_t>(54 + pixelBytes), 0xFF);
  unsigned char* header = file.data();
  std::memset(header, 0, 54);
  header[0] = 'B';
  header[1] = 'M';
  putLittleEndian(header + 2, static_cast<uint32_t>(file.size()), 4);
  putLittleEndian(header + 10, 54, 4);
  putLittleEndian(header + 14, 40, 4);
  putLittleEndian(header + 18, kWidth, 4);
  putLittleEndian(header + 22, kHeight, 4);
  putLittleEndian(header + 26, 1, 2);
  putLittleEndian(header + 28, 24, 2);
  putLittleEndian(header + 34, static_cast<uint32_t>(pixelBytes), 4);
  putLittleEndian(header + 38, 3780, 4);  // 96 dots per inch
  putLittleEndian(header + 42, 3780, 4);
  unsigned char* pixels = file.data() + 54;

  // The surface's rows run from the top; the file stores them from the bottom.
  auto plot = [&](int x, int y) {
    unsigned char* at = pixels + (kHeight - 1 - y) * rowBytes + x * 3;
    at[0] = at[1] = at[2] = 0;
  };
  // Coordinates pass through single precision, as the surface takes them, and the far end
  // is formed and kept inside the image as the surface's clipping forms it.
  const double lastX = std::nextafter(static_cast<double>(kWidth), 0.0);
  const double lastY = std::nextafter(static_cast<double>(kHeight), 0.0);
  auto pixelX = [&](double x) { return static_cast<float>((x - minX) * scaleX) / kTwipsPerPixel; };
  auto pixelY = [&](double y) { return static_cast<float>(kHeightTwips - (y - baseY) * scaleY) / kTwipsPerPixel; };
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const double px0 = pixelX(xs[i - 1]), py0 = pixelY(ys[i - 1]);
    const double px1 = std::clamp(px0 + (pixelX(xs[i]) - px0), 0.0, lastX);
    const double py1 = std::clamp(py0 + (pixelY(ys[i]) - py0), 0.0, lastY);
    int x0 = static_cast<int>(px0), y0 = static_cast<int>(py0);
    const int x1 = static_cast<int>(px1), y1 = static_cast<int>(py1);
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      plot(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x0 += sx;
      if (twice <= dx) error += dx, y0 += sy;
    }
  }

  std::FILE* out = std::fopen(argv[2], "wb");
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  return 0;
}
