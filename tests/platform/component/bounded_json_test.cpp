// The nesting bound of the component model's JSON documents: exactly at it, past it, and
// brackets that only look like nesting.
#include "platform/component/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

namespace tessil::platform {
namespace {

// Builds documents nested to a chosen depth and checks that the parser accepts the bound itself,
// refuses one level more and tells excessive depth apart from a plain syntax error. For example,
// two levels around the default content give [[1]].
std::string nested(int levels, const std::string& inside = "1") {
  return std::string(static_cast<std::size_t>(levels), '[') + inside +
         std::string(static_cast<std::size_t>(levels), ']');
}

TEST(BoundedJson, ReadsUpToTheBoundAndRefusesWhatNestsDeeper) {
  struct Case {
    const char* what;
    std::string text;
    bool discarded;
    bool tooDeep;
  } cases[] = {
      {"at the bound", nested(kMaxJsonDepth), false, false},
      {"one level past it", nested(kMaxJsonDepth + 1), true, true},
      {"objects past it", std::string(kMaxJsonDepth, '[') + "{\"a\":1}" + std::string(kMaxJsonDepth, ']'), true, true},
      {"brackets inside strings", "{\"a\":\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"}", false,
       false},
      {"not JSON within the bound", "{\"a\":[1,}", true, false},
      {"not JSON before it nests too deeply", "{\"a\":x," + nested(kMaxJsonDepth + 1) + "}", true, false},
      {"too deep after a string with a quote", "[\"\\\"[\"," + nested(kMaxJsonDepth) + "]", true, true},
  };
  // Whichever fault comes first in the text decides the result: an x before the deep part leaves
  // tooDeep false. In the last case the outer bracket adds one level to a part that is itself
  // exactly at the bound.
  for (const auto& c : cases) {
    const BoundedJson read = parseBoundedJson(c.text);
    EXPECT_EQ(read.document.is_discarded(), c.discarded) << c.what;
    EXPECT_EQ(read.tooDeep, c.tooDeep) << c.what;
  }
  EXPECT_EQ(parseBoundedJson("{\"a\":[1,{\"b\":\"[\"}]}").document["a"][1]["b"], "[");
}

}  // namespace
}  // namespace tessil::platform
