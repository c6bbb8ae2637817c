// The typed API's errors as an outside program catches them: tessil::Error, with its number,
// thrown from the installed library and caught here.
#include <tessil/chart.h>

#include <functional>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

int numberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const tessil::Error& error) {
    return error.number();
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

}  // namespace

int main() {
  tessil::Chart chart;
  const std::vector<double> three{1, 2, 3}, two{1, 2}, none;
  std::cout << numberOf([&] { chart.drawLinear(three, two); }) << ' '  // different lengths
            << numberOf([&] { chart.drawLinear(none, none); }) << ' '  // no points
            << numberOf([&] { chart.resizePixels(-1, 10); }) << ' '    // a wrong size
            << numberOf([&] { chart.drawLinear(three, three); }) << '\n';
  // As a std::runtime_error too, with the number in its message.
  try {
    chart.drawLinear(two, three);
  } catch (const std::runtime_error& error) {
    std::cout << error.what() << '\n';
  }
}
