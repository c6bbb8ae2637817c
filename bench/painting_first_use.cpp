// The whole-control picture painted and encoded once in a fresh process, as a snapshot
// does: what first use costs with the code, the tables and the buffers still to be brought
// in. Prints the microseconds and the page faults of the paint (layout, fills, text and the
// curve) and of the PNG encoding; with the argument "curve", of the curve alone painted
// once over a blank picture instead. Run it many times (bench/painting_first_use.sh).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/hosting/picture_elements.h"
#include "bench/ripple_chart.h"
#include "control/curvetta_control.h"
#include "painting/control_painter.h"
#include "painting/png_writer.h"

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
  // The chart of bench_painting.
  control::Curvetta control;
  bench::drawRippleChart(control);
  host::ControlPainter painter{std::nullopt};
  const host::PictureSize size = painter.pictureSize(host::elementsOf(control), 1);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                               0xFFFFFFFFu);

  if (argc > 1 && std::string_view(argv[1]) == "curve") {
    const Mark start;
    painter.paintSegmentsArgb(host::elementsOf(control), 0, pixels.data(), size.width, size.height, size.width * 4);
    print("curve", start, Mark{});
  } else {
    const Mark start;
    painter.paintArgb(host::elementsOf(control), 1, pixels.data(), size.width, size.height, size.width * 4);
    const Mark painted;
    const std::size_t bytes = host::encodePng(pixels.data(), size.width, size.height, size.width * 4).size();
    print("paint", start, painted);
    print("png", painted, Mark{});
    std::printf("bytes %zu", bytes);
  }
  std::printf("\n");
}
