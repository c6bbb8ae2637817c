// A small host of its own: creates tessil.Curvetta, draws a table, saves the plot surface.
// usage: consumer OUT.bmp [LIBRARY]   (LIBRARY: the component library, when not built in)
#include <iostream>
#include <memory>
#include <string>

#include "host/hosting/chart_control.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "platform/runtime/variant.h"

using tessil::platform::Variant;

int main(int argc, char** argv) {
#ifdef TESSIL_COMPONENT_LIBRARY
  const std::string library = argc > 2 ? argv[2] : TESSIL_COMPONENT_LIBRARY;
#else
  const std::string library = argc > 2 ? argv[2] : "";
#endif
  if (argc < 2 || library.empty()) {
    std::cerr << "usage: consumer OUT.bmp [LIBRARY]\n";
    return 2;
  }
  try {
    // Registered when needed, then created by its programmatic identifier.
    tessil::host::ChartControl control(library);
    control.resize(6495, 4710);
    control.show();

    // Points (0, 0), (10, 5), (20, 2): subscript 1 is x, 2 is y.
    auto tabla = std::make_shared<tessil::platform::DoubleArray>(
        std::vector<tessil::platform::ArrayBound>{{1, 2}, {1, 3}});
    const double points[][2] = {{0, 0}, {10, 5}, {20, 2}};
    for (int32_t i = 0; i < 3; ++i) {
      tabla->at({1, i + 1}) = points[i][0];
      tabla->at({2, i + 1}) = points[i][1];
    }
    const Variant title[] = {Variant::string(u"Consumer")};
    control.call("setTitle", title);
    const Variant draw[] = {Variant::array(tabla), Variant::integer(1)};
    control.call("drawLinear", draw);
    const Variant path[] = {Variant::string(tessil::platform::fromUtf8(argv[1]))};
    control.call("saveGraph", path);
    std::cout << "maxY=" << tessil::platform::toDouble(control.call("getMaxY")) << '\n';
  } catch (const tessil::platform::RuntimeError& error) {
    std::cerr << "consumer: error " << error.number() << ": " << error.description() << '\n';
    return 1;
  }
  return 0;
}
