// An outside program saving a PDF through the typed API: the installed library finds the PDF
// module in its private folder (LIBDIR/tessil/).
#include <tessil/chart.h>

#include <iostream>
#include <vector>

int main() try {
  tessil::Chart chart;
  const std::vector<double> x{0, 1, 2}, y{1, 3, 2};
  chart.drawLinear(x, y);
  chart.savePdf("chart.pdf");
} catch (const tessil::Error& error) {
  return std::cerr << "pdf: " << error.what() << '\n', 1;
}
