// The floor of `curvetta table FILE.csv -o FILE.bmp`: the same work by the shortest path.
// Reads "x,y" rows after a header, draws one Bresenham line per segment into a plain
// 24-bit buffer scaled to the data's extents, and writes the BMP. No checks: it is a
// yardstick for the benchmark, not a tool.
// usage: floor_table FILE.csv OUT.bmp [WIDTH HEIGHT]
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void putLittleEndian(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int width = argc > 4 ? std::atoi(argv[3]) : 368;
  const int height = argc > 4 ? std::atoi(argv[4]) : 220;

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
    if (xs[i] < minX) minX = xs[i];
    if (xs[i] > maxX) maxX = xs[i];
    if (ys[i] < minY) minY = ys[i];
    if (ys[i] > maxY) maxY = ys[i];
  }
  const double scaleX = (width - 1) / (maxX - minX);
  const double scaleY = (height - 1) / (maxY - minY);

  const int rowBytes = (width * 3 + 3) & ~3;
  const int pixelBytes = rowBytes * height;
  std::vector<unsigned char> file(static_cast<std::size_t>(54 + pixelBytes), 0xFF);
  unsigned char* header = file.data();
  std::memset(header, 0, 54);
  header[0] = 'B';
  header[1] = 'M';
  putLittleEndian(header + 2, static_cast<uint32_t>(file.size()), 4);
  putLittleEndian(header + 10, 54, 4);
  putLittleEndian(header + 14, 40, 4);
  putLittleEndian(header + 18, static_cast<uint32_t>(width), 4);
  putLittleEndian(header + 22, static_cast<uint32_t>(height), 4);
  putLittleEndian(header + 26, 1, 2);
  putLittleEndian(header + 28, 24, 2);
  putLittleEndian(header + 34, static_cast<uint32_t>(pixelBytes), 4);
  unsigned char* pixels = file.data() + 54;

  // Rows are stored bottom-up, so a y that grows upward indexes them directly.
  auto plot = [&](int x, int y) {
    unsigned char* at = pixels + y * rowBytes + x * 3;
    at[0] = at[1] = at[2] = 0;
  };
  for (std::size_t i = 1; i < xs.size(); ++i) {
    int x0 = static_cast<int>((xs[i - 1] - minX) * scaleX), y0 = static_cast<int>((ys[i - 1] - minY) * scaleY);
    const int x1 = static_cast<int>((xs[i] - minX) * scaleX), y1 = static_cast<int>((ys[i] - minY) * scaleY);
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
