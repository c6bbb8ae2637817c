// A fresh process that limits its own address space, then does one thing that needs more
// memory than it left itself, and prints what came of it. A fresh process, because memory a
// test process freed earlier could still serve the allocation.
//
// usage: memory_limit_child SCENARIO BYTES_LEFT
//   script      runs the call script on standard input; prints its output and exit status
//   polynomial  drawPolynomial over 32 766 points (a 512 KiB sample table); prints the error
//               number and whether the tick labels changed
//   resize      sizes a new control to its design size (a 200 KiB surface); prints the error
//               number and the surface's width in pixels
//   stream      runs the call script on standard input, read under the limit (endless
//               input); prints its output and exit status
//   table       runs curvetta table - on standard input, read under the limit; prints its
//               exit status, output and errors
//   long-lines, short-lines
//               draws segments on a picture box until memory runs out: long chained ones,
//               whose pixel walks take more room than the display list, or short ones that
//               never chain on in the list but do as pixel walks; prints the error
//               number and whether the box then holds exactly the segments drawn before
//               it, in its list and its pixels, and draws on as a fresh box does
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "host/commands/chart_command.h"
#include "host/script/call_script.h"
#include "platform/elements/picture_box.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"
#include "tests/support/error_of.h"

namespace {

using tessil::control::Curvetta;
using tessil::platform::Variant;
using tessil::testing::errorOf;

tessil::control::HostServices services() {
  tessil::control::HostServices s;
  s.decimalSeparator = u'.';
  return s;
}

std::vector<std::u16string> tickCaptions(const Curvetta& control) {
  std::vector<std::u16string> texts;
  for (int16_t i = 0; i < 5; ++i) {
    texts.push_back(control.ejex().item(i).caption());
    texts.push_back(control.ejey().item(i).caption());
  }
  return texts;
}

// With `liftable`, only the soft limit is set, so the process can lift it again.
bool limitAddressSpace(std::size_t bytesLeft, bool liftable = false) {
  // Large blocks always get address space of their own, so the limit decides.
  ::mallopt(M_MMAP_THRESHOLD, 64 << 10);
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + bytesLeft;
  const rlimit space{limit, liftable ? RLIM_INFINITY : limit};
  return ::setrlimit(RLIMIT_AS, &space) == 0;
}

bool liftAddressSpaceLimit() {
  const rlimit space{RLIM_INFINITY, RLIM_INFINITY};
  return ::setrlimit(RLIMIT_AS, &space) == 0;
}

// Segment i of a zigzag across a 368 x 220 pixel surface: long ones (90 pixels) each from
// where the one before ended, or short ones (3 pixels) each from a quarter twip beside it,
// on the same pixel nearly always.
struct Zigzag {
  bool longSegments;
  std::array<float, 4> at(std::size_t i) const {
    const float step = longSegments ? 90 * 15.0f : 3 * 15.0f;
    const auto point = [&](std::size_t n) {
      return std::array<float, 2>{static_cast<float>(n % 61) * step / 8, n % 2 == 0 ? 100.0f : 100.0f + step};
    };
    const auto [x1, y1] = point(i);
    const auto [x2, y2] = point(i + 1);
    return {longSegments ? x1 : x1 + 0.25f, y1, x2, y2};
  }
  void draw(tessil::platform::PictureBox& box, std::size_t i) const {
    const auto [x1, y1, x2, y2] = at(i);
    box.line(x1, y1, x2, y2);
  }
};

// Draws until memory runs out, then checks the box against one drawn with memory to spare.
int drawUntilMemoryRunsOut(const Zigzag& zigzag, std::size_t bytesLeft) {
  using tessil::platform::PictureBox;
  PictureBox box("limited"), fresh("fresh");
  for (PictureBox* b : {&box, &fresh}) {
    b->setWidth(5520);
    b->setHeight(3300);
    b->cls();
  }
  if (!limitAddressSpace(bytesLeft, true)) return 3;
  std::size_t drawn = 0;
  int error = 0;
  for (; drawn < (std::size_t{1} << 30); ++drawn)
    if ((error = errorOf([&] { zigzag.draw(box, drawn); })) != 0) break;
  if (!liftAddressSpaceLimit()) return 3;
  for (std::size_t i = 0; i < drawn; ++i) zigzag.draw(fresh, i);
  const auto same = [&](std::size_t count) {
    const auto& kept = box.displayList().segments;
    const auto& expected = fresh.displayList().segments;
    return kept.size() == count && std::equal(kept.begin(), kept.end(), expected.begin(), expected.end()) &&
           box.image().pixels() == fresh.image().pixels();
  };
  const bool sameWhenItFailed = same(drawn);
  // Both draw on alike, starting with the segment the limited box could not take.
  for (std::size_t i = drawn; i < drawn + 100; ++i) {
    zigzag.draw(box, i);
    zigzag.draw(fresh, i);
  }
  std::cout << error << (drawn > 0 && sameWhenItFailed && same(drawn + 100) ? " same" : " different") << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: memory_limit_child script|polynomial|resize|stream|table|long-lines|short-lines BYTES_LEFT\n";
    return 2;
  }
  const std::string scenario = argv[1];
  if (scenario == "script") {
    // The script is read before the limit: only running it must fit.
    std::ostringstream text;
    text << std::cin.rdbuf();
    std::istringstream script(text.str());
    std::ostringstream out, diagnostics;
    if (!limitAddressSpace(std::strtoull(argv[2], nullptr, 10))) return 3;
    const int status = tessil::host::runCallScript(script, "limits.script", out, diagnostics);
    std::cout << status << '\n' << out.str() << diagnostics.str();
    return 0;
  }
  if (scenario == "reduced-table" || scenario == "reduced-query") {
    // Two million rows reduced to the surface: standard input kept in a temporary file, or
    // a query that makes its rows itself.
    std::ostringstream out, diagnostics;
    const std::string library = std::string(TESSIL_BINARY_DIR) + "/lib/libtessil.so";
    if (!limitAddressSpace(std::strtoull(argv[2], nullptr, 10))) return 3;
    const std::string rows =
        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 1999999) "
        "SELECT i, i % 97 FROM s";
    const int status = scenario == "reduced-table"
                           ? tessil::host::tableCommand({"-", "--reduce"}, {std::cin, out, diagnostics}, library)
                           : tessil::host::queryCommand({"--sqlite", ":memory:", "--sql", rows, "--reduce"},
                                                        {std::cin, out, diagnostics}, library);
    std::cout << status << '\n' << out.str() << diagnostics.str();
    return 0;
  }
  if (scenario == "stream" || scenario == "table") {
    std::ostringstream out, diagnostics;
    const std::string library = std::string(TESSIL_BINARY_DIR) + "/lib/libtessil.so";
    if (!limitAddressSpace(std::strtoull(argv[2], nullptr, 10))) return 3;
    const int status = scenario == "stream"
                           ? tessil::host::runCallScript(std::cin, "-", out, diagnostics, {}, nullptr, library)
                           : tessil::host::tableCommand({"-"}, {std::cin, out, diagnostics}, library);
    std::cout << status << '\n' << out.str() << diagnostics.str();
    return 0;
  }
  if (scenario == "long-lines" || scenario == "short-lines")
    return drawUntilMemoryRunsOut({scenario == "long-lines"}, std::strtoull(argv[2], nullptr, 10));
  Curvetta control(services());
  if (scenario == "polynomial") {
    control.resize(6495, 4710);
    const auto captions = tickCaptions(control);
    auto coef =
        std::make_shared<tessil::platform::DoubleArray>(std::vector<tessil::platform::ArrayBound>{{1, 1}, {1, 1}});
    const Variant arguments[] = {Variant::array(coef), Variant::real(0), Variant::real(32765), Variant::real(1),
                                 Variant::integer(0)};
    if (!limitAddressSpace(std::strtoull(argv[2], nullptr, 10))) return 3;
    const int error =
        errorOf([&] { tessil::control::invokeMember(control, tessil::dispid::kDrawPolynomial, arguments); });
    std::cout << error << (tickCaptions(control) == captions ? " unchanged" : " changed") << '\n';
    return 0;
  }
  if (scenario == "resize") {
    if (!limitAddressSpace(std::strtoull(argv[2], nullptr, 10))) return 3;
    const int error = errorOf([&] { control.resize(6495, 4710); });
    std::cout << error << ' ' << control.grafico().image().width() << '\n';
    return 0;
  }
  std::cerr << "unknown scenario " << scenario << '\n';
  return 2;
}
