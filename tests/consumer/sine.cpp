// An outside program on the typed API alone: 100 points of sin(x), both pictures, the extents.
#include <tessil/chart.h>
#include <cmath>
#include <iostream>
#include <numbers>
#include <vector>

int main() try {
  std::vector<double> x, y;
  for (int i = 0; i < 100; ++i) x.push_back(i * 2 * std::numbers::pi / 99), y.push_back(std::sin(x.back()));
  tessil::Chart chart;  // tessil.Curvetta from the registry, registering the installed one if need be
  chart.setTitle("sin(x)");
  chart.drawLinear(x, y);
  chart.saveGraph("sine.bmp");
  chart.savePng("sine.png");
  const tessil::Extents e = chart.extents();
  std::cout << "maxX=" << e.maxX << " minX=" << e.minX << " maxY=" << e.maxY << " minY=" << e.minY << '\n';
} catch (const tessil::Error& error) {
  return std::cerr << "sine: " << error.what() << '\n', 1;
}
