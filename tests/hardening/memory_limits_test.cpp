// Memory the control cannot have: a surface beyond any bitmap, arrays beyond any allocation,
// and allocations that fail because the memory has run out. Each is error 7, never a crash,
// and the control goes on working.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "host/script/call_script.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "tests/hardening/memory_limit_child.h"
#include "tests/support/error_of.h"
#include "tests/support/temporary_folder.h"
#include "tessil/curvetta.h"

namespace tessil::control {
namespace {

using platform::ArrayBound;
using platform::DoubleArray;
using platform::Variant;
using testing::errorOf;

constexpr int kOutOfMemory = 7;
constexpr int32_t kDrawLinear = dispid::kDrawLinear;

HostServices services() {
  HostServices s;
  s.decimalSeparator = u'.';
  return s;
}

int drawTwoPoints(Curvetta& control) {
  auto table = std::make_shared<DoubleArray>(std::vector<ArrayBound>{{1, 2}, {1, 2}});
  table->at({1, 2}) = 1;
  table->at({2, 2}) = 1;
  const Variant arguments[] = {Variant::array(table), Variant::integer(0)};
  return errorOf([&] { invokeMember(control, kDrawLinear, arguments); });
}

std::vector<std::u16string> tickCaptions(const Curvetta& control) {
  std::vector<std::u16string> texts;
  for (int16_t i = 0; i < 5; ++i) {
    texts.push_back(control.ejex().item(i).caption());
    texts.push_back(control.ejey().item(i).caption());
  }
  return texts;
}

TEST(MemoryLimits, AControlSizedBeyondAnyBitmapIsErrorSevenAndStillDraws) {
  struct Case {
    const char* what;
    float width, height;
    // The surface width in pixels the layout reaches before the refusal: a refused width
    // keeps the old one, a refused height comes after a new width.
    int32_t surfaceWidth;
  } cases[] = {
      {"a side beyond 32768 pixels", 6e5f, 4710, 368},
      {"more than 32 Mi pixels", 4e5f, 4e5f, 22667},
      {"both sides far beyond", 1e9f, 1e9f, 368},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Curvetta control(services());
    control.resize(6495, 4710);
    const int32_t height = control.grafico().image().height();
    EXPECT_EQ(errorOf([&] { control.resize(c.width, c.height); }), kOutOfMemory);
    EXPECT_EQ(control.grafico().image().width(), c.surfaceWidth);
    EXPECT_EQ(control.grafico().image().height(), height);
    EXPECT_EQ(platform::twipsToPixels(control.grafico().width()), c.surfaceWidth);
    EXPECT_EQ(drawTwoPoints(control), 0);
    EXPECT_EQ(control.getMaxY(), 11);
  }
}

TEST(MemoryLimits, TheCallScriptReportsASizeBeyondAnyBitmapAndGoesOn) {
  std::istringstream script("resize 1e9 1e9\ngetMaxX\ndrawLinear [[0,1],[0,1]] 0\ngetMaxX\n");
  std::ostringstream out, diagnostics;
  EXPECT_EQ(host::runCallScript(script, "memory.script", out, diagnostics), host::kScriptCompleted);
  EXPECT_EQ(out.str(), "error 7: Out of memory\n0\n1\n");
  EXPECT_EQ(diagnostics.str(), "");
}

TEST(MemoryLimits, APointTableBeyondAnyAllocationIsRefusedBeforeItReachesTheControl) {
  // 2 x 2^27 points: the runtime refuses it before allocating; the host is left with an
  // array that was never allocated, which drawLinear refuses without touching the control.
  EXPECT_EQ(errorOf([] { DoubleArray({{1, 2}, {1, 1 << 27}}); }), kOutOfMemory);
  Curvetta control(services());
  control.resize(6495, 4710);
  const auto captions = tickCaptions(control);
  const Variant arguments[] = {Variant::array(std::make_shared<DoubleArray>()), Variant::integer(0)};
  EXPECT_EQ(errorOf([&] { invokeMember(control, kDrawLinear, arguments); }), 9);
  EXPECT_EQ(tickCaptions(control), captions);
}

// A fresh process whose address space is made just too small for what the call needs first.
TEST(MemoryLimits, AllocationsThatFailForLackOfMemoryAreErrorSeven) {
  if (!testing::canLimitAddressSpace()) GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
  // The sample table of 32 766 points (512 KiB) is the first thing drawPolynomial allocates.
  const auto sampled = testing::runLimitedChild("polynomial", 128 << 10);
  ASSERT_TRUE(sampled.exitedNormally) << sampled.output;
  EXPECT_EQ(sampled.output, "7 unchanged\n");
  // The surface's image at the design size (368 x 220 pixels) cannot be made; the one of the
  // design-time geometry (321 pixels wide) stays.
  const auto resized = testing::runLimitedChild("resize", 64 << 10);
  ASSERT_TRUE(resized.exitedNormally) << resized.output;
  EXPECT_EQ(resized.output, "7 321\n");
  // Segments drawn until the memory runs out, where the pixel walks run out first and where
  // the display list does: the segment refused is in neither, and the box draws on.
  for (const char* scenario : {"long-lines", "short-lines"}) {
    SCOPED_TRACE(scenario);
    const auto lines = testing::runLimitedChild(scenario, 4 << 20);
    ASSERT_TRUE(lines.exitedNormally) << lines.output;
    EXPECT_EQ(lines.output, "7 same\n");
  }
}

// Endless input and pictures too large to paint, in a fresh process with little memory to
// spare: each ends in its error, and in bounded memory.
TEST(MemoryLimits, EndlessInputAndLargePicturesEndInTheirErrorsWithinTheMemoryLeft) {
  if (!testing::canLimitAddressSpace()) GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
  constexpr std::size_t kSpare = 64 << 20;
  // Rows without end: the reader stops at the first point the control could not draw.
  const auto rows = testing::runLimitedChild("table", kSpare, "", "yes 1,2");
  ASSERT_TRUE(rows.exitedNormally) << rows.output;
  EXPECT_EQ(rows.output,
            "1\ncurvetta table: error 6: Overflow\n"
            "curvetta table: - has more than 32,767 points, the most the control draws (line 32768 is point 32,768); "
            "--reduce draws it reduced to what the plot shows\n");
  // A line without end, as a table and as a script.
  const auto line = testing::runLimitedChild("table", kSpare, "/dev/zero");
  ASSERT_TRUE(line.exitedNormally) << line.output;
  EXPECT_EQ(line.output, "1\ncurvetta table: -:1: a line longer than 1048576 bytes\n");
  const auto script = testing::runLimitedChild("stream", kSpare, "/dev/zero");
  ASSERT_TRUE(script.exitedNormally) << script.output;
  EXPECT_EQ(script.output, "2\n-:1: malformed line: longer than 16777216 bytes\n");

  // A title of ten million characters: the painter lays out only what two lines can show,
  // so the snapshot is drawn within the memory left, and the script goes on.
  testing::TemporaryFolder folder;
  const std::string scriptFile = folder.file("title.script");
  const std::string picture = folder.file("t.png");
  std::ofstream(scriptFile) << "resize 6495 4710\nshow\nsetTitle \"" << std::string(10'000'000, 'W')
                            << "\"\nsnapshot \"" << picture << "\"\ngetMaxX\n";
  const auto snapshot = testing::runLimitedChild("script", 160 << 20, scriptFile);
  ASSERT_TRUE(snapshot.exitedNormally) << snapshot.output;
  EXPECT_EQ(snapshot.output, "0\n0\n");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"t.png", "title.script"}));
}

// Two million rows reduced to the plot's pixel columns, from a pipe and from a query, in a
// process with 32 MiB to spare: each is drawn, as memory does not grow with the rows.
TEST(MemoryLimits, ReducedTablesAndQueriesOfMillionsOfRowsDrawWithinTheMemoryLeft) {
  if (!testing::canLimitAddressSpace()) GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
  constexpr std::size_t kSpare = 32 << 20;
  const auto table = testing::runLimitedChild("reduced-table", kSpare, "",
                                              "awk 'BEGIN { for (i = 0; i < 2000000; i++) print i \",\" i % 97 }'");
  ASSERT_TRUE(table.exitedNormally) << table.output;
  EXPECT_EQ(table.output, "0\nmaxX=1999999\nminX=0\nmaxY=106\nminY=0\n");
  const auto query = testing::runLimitedChild("reduced-query", kSpare);
  ASSERT_TRUE(query.exitedNormally) << query.output;
  EXPECT_EQ(query.output, "0\nmaxX=1999.999\nminX=0\nmaxY=106\nminY=0\n");
}

}  // namespace
}  // namespace tessil::control
