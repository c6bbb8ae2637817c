// Call-script arguments beyond what the host can hold: nested too deep for its readers, or
// too large for the memory left. Both were crashes (a stack overflow, an uncaught bad_alloc).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/script/call_script.h"
#include "tests/support/script_run.h"
#include "host/script/script_arguments.h"
#include "tests/hardening/memory_limit_child.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

testing::ScriptRun run(const std::string& script) { return testing::runScript(script, {}, "limits.script"); }

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string nestedArrays(std::size_t depth) { return repeated("[", depth) + "1" + repeated("]", depth); }

std::string malformedMessage(const std::string& text) {
  try {
    parseArgumentJson(text);
  } catch (const MalformedLine& malformed) {
    return malformed.what();
  }
  return "";
}

TEST(ScriptArgumentLimits, ArgumentsNestedDeeperThanSixtyFourLevelsAreMalformedLines) {
  constexpr const char* kTooDeep = "arrays and objects nest at most 64 levels deep";
  // Some hundred thousand levels once overflowed the stack of the reader and of the error text.
  EXPECT_EQ(malformedMessage(nestedArrays(300000)), kTooDeep);
  EXPECT_EQ(malformedMessage(repeated("{\"a\":", 300000) + "1" + repeated("}", 300000)), kTooDeep);
  EXPECT_EQ(malformedMessage(nestedArrays(65)), kTooDeep);
  // Sixty-four levels read; as an array they are still more dimensions than an array has.
  const auto sixtyFour = parseArgumentJson(nestedArrays(64));
  EXPECT_TRUE(sixtyFour.is_array());
  EXPECT_THROW(argumentVariant(sixtyFour), MalformedLine);
  const auto r = run("drawLinear " + repeated("[", 100000) + repeated("]", 100000) + " 0\ngetMaxX\n");
  EXPECT_EQ(r.status, kScriptMalformed);
  EXPECT_EQ(r.diagnostics, std::string("limits.script:1: malformed line: ") + kTooDeep + "\n");
}

TEST(ScriptArgumentLimits, AnArgumentTooLargeForTheMemoryLeftIsErrorSevenAndTheScriptGoesOn) {
  if (!testing::canLimitAddressSpace()) GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
  // Three million points, about 12 MB of text whose tree would need some 400 MB more, then a
  // title of ten million characters; with 96 MiB to spare both are refused and the script
  // goes on. Each once ended the process with an uncaught bad_alloc.
  testing::TemporaryFolder folder;
  const std::string row = "[" + repeated("1,", 2999999) + "1]";
  std::ofstream(folder.file("big.script"))
      << "drawLinear [" << row << "," << row << "] 0\nsetTitle \"" << repeated("t", 10000000)
      << "\"\ngetMaxX\ndrawLinear [[0,1],[0,1]] 0\ngetMaxX\n";
  const auto child = testing::runLimitedChild("script", 96 << 20, folder.file("big.script"));
  ASSERT_TRUE(child.exitedNormally) << child.output;
  EXPECT_EQ(child.output, "0\nerror 7: Out of memory\nerror 7: Out of memory\n0\n1\n");
}

}  // namespace
}  // namespace tessil::host
