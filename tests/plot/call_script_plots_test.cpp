// drawLinear and drawPolynomial driven through the call-script host, as a host program sees them.
#include <gtest/gtest.h>

#include <sstream>

#include "host/script/call_script.h"

namespace tessil::host {
namespace {

// Feeds a whole script to the call-script host and returns what it wrote, so each test compares
// one complete transcript of traced drawing, queried extents and error lines. A wrong final status
// is reported together with the host's diagnostics. Trace must be on before a draw for its cls,
// line and refresh calls to appear. A failing command writes its error line and the script runs on
// to completion, so one script can hold many failing calls.
std::string run(const std::string& script, int expectedStatus = kScriptCompleted) {
  std::istringstream in(script);
  std::ostringstream out, diagnostics;
  EXPECT_EQ(runCallScript(in, "test.script", out, diagnostics), expectedStatus) << diagnostics.str();
  return out.str();
}

// The expected numbers fit a surface of 85 % of 6495 by 70 % of 4710, that is 5520.75 x 3297. The
// x scale is 5520.75 / 20 - 0.1 = 275.9375, so x = 10 lands on 2759.375. The stored maximum y is
// the data's 5 plus 10 of headroom.
TEST(CallScriptPlots, DrawLinearTracesEachSegmentAndStoresTheExtents) {
  EXPECT_EQ(run("resize 6495 4710\n"
                "trace on\n"
                "drawLinear [[0,10,20],[0,5,2]] 0\n"
                "trace off\n"
                "getMaxX\ngetMinX\ngetMaxY\ngetMinY\n"),
            "cls\n"
            "line 0 3275.02 2759.375 2176.02\n"
            "refresh 0 0 368 220\n"
            "line 2759.375 2176.02 5518.75 2835.42\n"
            "refresh 183 145 185 45\n"
            "20\n0\n15\n0\n");
}

// The samples run from y = 1 to y = 5; with 10 of headroom the range is 14, so one unit is 3297 /
// 14 = 235.5 high. getMaxY still gives 0 because this call stores no extents.
TEST(CallScriptPlots, DrawPolynomialTracesEachSegmentAndLeavesTheExtents) {
  EXPECT_EQ(run("resize 6495 4710\n"
                "trace on\n"
                "drawPolynomial [[1],[0],[1]] 0 2 0.5 2\n"
                "trace off\n"
                "getMaxY\n"),
            "cls\n"
            "line 0 3273.45 1380.1375 3214.575\n"
            "refresh 0 0 368 220\n"
            "line 1380.1375 3214.575 2760.275 3037.95\n"
            "refresh 92 202 93 13\n"
            "line 2760.275 3037.95 4140.4126 2743.575\n"
            "refresh 184 182 93 21\n"
            "line 4140.4126 2743.575 5520.55 2331.45\n"
            "refresh 276 155 92 28\n"
            "0\n");
}

// Only the one-point call reaches cls: its x range is 0, and that shows up once drawing has begun.
// The others fail before the surface is touched.
TEST(CallScriptPlots, ArraysOfEveryShapeEndInTheRuntimesErrors) {
  EXPECT_EQ(run("resize 6495 4710\n"
                "trace on\n"
                "drawLinear [] 0\n"                                           // never allocated
                "drawLinear [1,2,3] 0\n"                                      // one dimension
                "drawLinear [[[1,2]],[[3,4]]] 0\n"                            // three dimensions
                "drawLinear {\"lbound\":[1,5],\"values\":[[1,2],[3,4]]} 0\n"  // no point 1
                "drawLinear [[1],[NaN]] 0\n"                                  // headroom meets NaN
                "drawLinear [[4],[7]] 0\n"                                    // one point
                "drawPolynomial [[1]] 0 1 0 0\n"                              // step 0
                "drawPolynomial [[1],[2]] 1 0 0.5 1\n"                        // no point
                "drawPolynomial 3 0 1 0.5 0\n"),                              // not an array
            "error 9: Subscript out of range\n"
            "error 9: Subscript out of range\n"
            "error 9: Subscript out of range\n"
            "error 9: Subscript out of range\n"
            "error 6: Overflow\n"
            "cls\n"
            "error 11: Division by zero\n"
            "error 6: Overflow\n"
            "error 9: Subscript out of range\n"
            "error 13: Type mismatch\n");
}

// Reading point 0 would give a minimum x of -50 and a maximum y of 109.
TEST(CallScriptPlots, LowerBoundsOtherThanOneKeepPointZeroOut) {
  EXPECT_EQ(run("resize 6495 4710\n"
                "drawLinear {\"lbound\":[0,0],\"values\":[[9,9,9,9],[-50,0,10,20],[99,0,5,2]]} 0\n"
                "getMinX\ngetMaxX\ngetMinY\ngetMaxY\n"),
            "0\n20\n0\n15\n");
}

}  // namespace
}  // namespace tessil::host
