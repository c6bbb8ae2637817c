// The table of member calls shared with the Python tests, run through the call-script host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/script/call_script.h"
#include "host/script/recordset_arguments.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

// Runs each case of a JSON table, a script and the output it must print, through the call-script
// host in-process. Every case gets its own temporary folder, its path written into the script
// lines, so the files the case lists can be looked for there afterwards.
nlohmann::json memberCallCases() {
  std::ifstream file(TESSIL_SOURCE_DIR "/tests/support/member_call_cases.json");
  return nlohmann::json::parse(file);
}

std::string withFolder(std::string text, const std::string& folder) {
  // 8 is the length of "{folder}"; the search goes on from the last place found, so a line may
  // hold the marker more than once.
  for (std::size_t at = text.find("{folder}"); at != std::string::npos; at = text.find("{folder}", at))
    text.replace(at, 8, folder);
  return text;
}

TEST(MemberCallCases, EachCasePrintsWhatTheTableSays) {
  const nlohmann::json cases = memberCallCases();
  // With an empty list the loop below would pass without running anything.
  ASSERT_FALSE(cases["cases"].empty());
  for (const auto& memberCase : cases["cases"]) {
    SCOPED_TRACE(memberCase["name"].get<std::string>());
    testing::TemporaryFolder folder;
    std::string script, expected;
    for (const auto& line : memberCase["script"])
      script += withFolder(line.get<std::string>(), folder.path().string()) + "\n";
    for (const auto& line : memberCase["out"]) expected += line.get<std::string>() + "\n";
    std::istringstream in(script);
    std::ostringstream out, diagnostics;
    ASSERT_EQ(runCallScript(in, "cases.script", out, diagnostics, readRecordsetArgument, nullptr, TESSIL_LIBRARY_FILE),
              kScriptCompleted)
        << diagnostics.str();
    EXPECT_EQ(out.str(), expected);
    // "files" is optional: without it a case checks only status and output.
    for (const auto& file : memberCase.value("files", nlohmann::json::array()))
      EXPECT_TRUE(std::filesystem::is_regular_file(folder.file(file.get<std::string>()))) << file;
  }
}

}  // namespace
}  // namespace tessil::host
