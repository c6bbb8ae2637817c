// The whole-control picture painted and encoded once in a fresh process, as a snapshot
// does: what first use costs with the code, the tables and the buffers still to be brought
// in. Prints the microseconds and the page faults of the paint (layout, fills, text and the
// curve) and of the PNG encoding; with the argument "curve", of the curve alone painted
// once over a blank picture instead. Run it many times (bench/painting_first_use.sh).
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "control/curvetta_control.h"
#include "host/painting/control_painter.h"
#include "host/painting/png_writer.h"
#include "platform/runtime/bounded_array.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Mark {
  Clock::time_point time = Clock::now();
  long faults = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
  }();
};

void print(const char* name, const Mark& from, const Mark& to) {
  std::printf("%s %.1f %ld ", name, std::chrono::duration<double, std::micro>(to.time - from.time).count(),
              to.faults - from.faults);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessil;
  // The chart of bench_painting: 32,767 points of a smooth curve with a ripple.
  control::Curvetta control;
  control.resize(6495, 4710);
  control.show();
  platform::DoubleArray table({{1, 2}, {1, 32767}});
  for (int32_t i = 0; i < 32767; ++i) {
    table.at({1, i + 1}) = i * 0.01;
    table.at({2, i + 1}) = 100 + 50 * std::sin(i * 0.01) + 8 * std::sin(i * 0.073);
  }
  control.drawLinear(table, 1);
  host::ControlPainter painter{std::nullopt};
  const host::PictureSize size = painter.pictureSize(control, 1);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                               0xFFFFFFFFu);

  if (argc > 1 && std::string_view(argv[1]) == "curve") {
    const Mark start;
    painter.paintSegmentsArgb(control, 0, pixels.data(), size.width, size.height, size.width * 4);
    print("curve", start, Mark{});
  } else {
    const Mark start;
    painter.paintArgb(control, 1, pixels.data(), size.width, size.height, size.width * 4);
    const Mark painted;
    const std::size_t bytes = host::encodePng(pixels.data(), size.width, size.height, size.width * 4).size();
    print("paint", start, painted);
    print("png", painted, Mark{});
    std::printf("bytes %zu", bytes);
  }
  std::printf("\n");
}
