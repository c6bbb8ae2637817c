// The call-script host on the component path: registration when needed, creation by
// programmatic identifier, and output identical to calling the control directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "host/script/call_script.h"
#include "host/script/control_dump.h"
#include "host/console/number_text.h"
#include "host/script/script_arguments.h"
#include "platform/component/registry.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

using platform::RuntimeError;
using platform::Variant;

// The direct path the runner took before it went through the component: one control in
// this program, its members called by identifier from the member table.
std::string runDirectly(const std::vector<std::string>& lines) {
  std::ostringstream out;
  // One control serves the whole list, so each line sees the settings that earlier lines left, as
  // it does in a script run.
  control::Curvetta c;
  for (const std::string& line : lines) {
    // The first space ends the command. A bare "dump" has no space: substr(0, npos) then takes the
    // whole line and the argument list is empty. For setTitle "a" "b" the command is setTitle and
    // splitArguments returns two texts.
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const auto texts = space == std::string::npos ? std::vector<std::string>{} : splitArguments(line.substr(space + 1));
    // The try sits inside the loop, so a RuntimeError costs one line and the next line still runs.
    // Other exceptions, such as those std::stod throws for text that is no number, leave the
    // function.
    try {
      if (command == "resize") {
        // The texts are indexed without a check, so a resize line given to this function must
        // carry two numbers.
        c.resize(static_cast<float>(std::stod(texts[0])), static_cast<float>(std::stod(texts[1])));
      } else if (command == "show") {
        c.show();
      } else if (command == "dump") {
        out << dumpControl(c).dump() << '\n';
      } else if (command == "decimal") {
        c.setDecimalSeparator(static_cast<char16_t>(parseArgumentJson(texts[0]).get<std::string>()[0]));
      } else {
        std::vector<Variant> arguments;
        for (const auto& text : texts) arguments.push_back(argumentVariant(parseArgumentJson(text)));
        const control::Member* member = control::findMember(command);
        // Raised inside the try, so an unknown name such as nosuch prints an error line through
        // the catch below, just as a failing member does.
        if (member == nullptr) platform::raiseError(platform::ErrorNumber::ObjectDoesNotSupportMember);
        const Variant result = control::invokeMember(c, member->dispatchId, arguments);
        // Results of other types are dropped, drawLinear's variant among them. Lines compared with
        // the host should therefore keep to getters that return a Double; getSeriesCount, for
        // example, prints in the host but would print nothing here.
        if (member->result == control::ResultType::Double) out << doubleText(result.asDouble()) << '\n';
      }
    } catch (const RuntimeError& error) {
      out << "error " << error.number() << ": " << error.description() << '\n';
    }
  }
  return out.str();
}

// Gives each test a registry file of its own through TESSIL_REGISTRY, so no test depends on what
// the user or another test has registered. Programs started from a test inherit the variable and
// use the same file.
class CallScriptOnTheComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied before setenv, which may invalidate the pointer getenv returned. A
    // variable that was not set leaves saved_ empty, so TearDown can tell "unset" from "set to an
    // empty string".
    if (const char* saved = std::getenv("TESSIL_REGISTRY")) saved_ = saved;
    ::setenv("TESSIL_REGISTRY", registry.c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("TESSIL_REGISTRY", saved_->c_str(), 1);
    else
      ::unsetenv("TESSIL_REGISTRY");
  }

  // Both strings are overwritten, not appended to, so a test can pass the same pair to several
  // runs. An empty library leaves the host with the registration alone.
  int run(const std::string& script, std::string& out, std::string& diagnostics,
          const std::string& library = TESSIL_LIBRARY_FILE) {
    std::istringstream in(script);
    std::ostringstream o, d;
    const int status = runCallScript(in, "test.script", o, d, {}, nullptr, library);
    out = o.str();
    diagnostics = d.str();
    return status;
  }

  // Must stay declared before registry, whose initializer uses it: members are initialized in
  // declaration order.
  testing::TemporaryFolder folder;
  std::string registry = folder.file("registry.json");

 private:
  std::optional<std::string> saved_;
};

TEST_F(CallScriptOnTheComponent, GivesTheSameOutputAsTheDirectPath) {
  const std::string bitmap = folder.file("graph.bmp");
  // Good calls are mixed with wrong types, wrong argument counts, an unknown name, a different
  // letter case and a folder that does not exist. The dumps at both ends compare the control's
  // state as well as the printed values.
  const std::vector<std::string> lines = {
      "dump",
      "resize 7000 5000",
      "show",
      "setTitle \"Lecturas del día\"",
      "setGraphForeColor 16711680",
      "setXAxeColor \"255\"",
      "setAxesFontSize 10.5",
      "setTitleFontSize 40000",
      "setTitleFontSize null",
      "setTitle",
      "setTitle \"a\" \"b\"",
      "getMaxX 1",
      "nosuch 1",
      "SETTITLE \"mayúsculas\"",
      "setGraphBackColor 2147483647",
      "drawLinear [[1,2,3],[4,5,6]] 2",
      "getMaxY",
      "getMinX",
      "decimal \",\"",
      "drawLinear [[0.5,2.25],[1.5,3.75]] 1",
      "drawPolynomial [[1],[2]] 0 1 0.25 1",
      "saveGraph \"/nonexistent/folder/graph.bmp\"",
      "saveGraph \"" + bitmap + "\"",
      "getMinY",
      "dump",
  };
  std::string script;
  for (const auto& line : lines) script += line + "\n";
  std::string out, diagnostics;
  ASSERT_EQ(run(script, out, diagnostics), kScriptCompleted) << diagnostics;
  EXPECT_EQ(diagnostics, "");
  EXPECT_EQ(out, runDirectly(lines));
  // Two equal outputs could both lack the errors, so these checks ask for them by number: 438
  // comes from nosuch, 450 from calls with the wrong number of arguments, such as getMaxX 1.
  EXPECT_NE(out.find("error 438: "), std::string::npos);
  EXPECT_NE(out.find("error 450: "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(bitmap));
}

TEST_F(CallScriptOnTheComponent, RegistersTheLibraryWhenTheRegistryLacksIt) {
  std::string out, diagnostics;
  ASSERT_EQ(run("getMaxX\n", out, diagnostics), kScriptCompleted) << diagnostics;
  EXPECT_EQ(out, "0\n");
  const auto registered = platform::Registry(registry).findProgId(kCurvettaProgId);
  ASSERT_TRUE(registered);
  // The registry holds the canonical path, so the expected one has its links and relative parts
  // resolved before the comparison.
  EXPECT_EQ(registered->libraryPath, std::filesystem::canonical(TESSIL_LIBRARY_FILE).string());
  // Once registered, a run with no library of its own uses the registration.
  ASSERT_EQ(run("getMinY\n", out, diagnostics, ""), kScriptCompleted) << diagnostics;
  EXPECT_EQ(out, "0\n");
}

// The order of the three runs matters: the damaged registry comes last because it stays in place
// and would change why the earlier runs fail.
TEST_F(CallScriptOnTheComponent, AControlThatCannotBeCreatedEndsTheRunWithADiagnostic) {
  std::string out, diagnostics;
  EXPECT_EQ(run("getMaxX\n", out, diagnostics, ""), kScriptFailed);
  EXPECT_EQ(out, "");
  EXPECT_NE(diagnostics.find("test.script: cannot create tessil.Curvetta: error 429: "), std::string::npos)
      << diagnostics;
  EXPECT_EQ(run("getMaxX\n", out, diagnostics, folder.file("missing.so")), kScriptFailed);
  EXPECT_NE(diagnostics.find("missing.so"), std::string::npos) << diagnostics;
  // This is valid JSON, but progIds is a number. The run must fail on it even though the default
  // library is passed.
  std::ofstream(registry) << "{\"progIds\": 3}";
  EXPECT_EQ(run("getMaxX\n", out, diagnostics), kScriptFailed);
  EXPECT_NE(diagnostics.find("damaged"), std::string::npos) << diagnostics;
}

// The commands themselves, as a user types them.
std::string shell(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  // A pipe that cannot be opened leaves status untouched, which is why the caller starts it at -1
  // and not 0.
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // pclose returns a wait status, not the exit code: an exit code of 1 reads as 256. Comparing
  // with 0 is right for success.
  status = ::pclose(pipe);
  return output;
}

TEST_F(CallScriptOnTheComponent, TheCommandsRegisterPrintAndUnregister) {
  const std::string curvetta = std::string(CURVETTA_PROGRAM) + " ";
  const std::string library = TESSIL_LIBRARY_FILE;
  int status = -1;
  const std::string registered = shell(curvetta + "register " + library, status);
  EXPECT_EQ(status, 0) << registered;
  EXPECT_NE(registered.find("registered tessil.Curvetta"), std::string::npos) << registered;
  EXPECT_TRUE(platform::Registry(registry).findProgId(kCurvettaProgId));

  const std::string info = shell(curvetta + "info " + library, status);
  EXPECT_EQ(status, 0) << info;
  // Identifiers print as eight upper-case hexadecimal digits.
  char drawLinearId[16];
  // The cast to unsigned makes a negative identifier print as its eight hexadecimal digits. With
  // "0x" and the ending null that takes 11 of the 16 bytes.
  std::snprintf(drawLinearId, sizeof drawLinearId, "0x%08X", static_cast<unsigned>(dispid::kDrawLinear));
  const std::string drawLinear =
      std::string("  ") + drawLinearId +
      " method drawLinear(tabla As ByRef double() [in out], col As ByRef short [in out]) As variant";
  // Each text is looked for anywhere in the output, so their order is not checked. The class entry
  // spans a line break and so also requires its flags on the very next line.
  for (const std::string& line : std::initializer_list<std::string>{
           "version data: language 0x0C0A, code page 1200", "  OLESelfRegister \"\"",
           "  OriginalFilename \"tessil.ocx\"", "  InternalName \"tessil\"", "  ProductName \"Curvetta\"",
           "type library tessil {4C851A1D-2A5F-41B6-97E6-C5B5D5CEADAF} version 1.0",
           "  flags: hidden dual nonextensible oleautomation dispatchable", drawLinear,
           "class Curvetta {A182CE30-9F18-4D4E-8013-70DBAE7F7F03} version 1.0\n  flags: control\n",
           "  implements __Curvetta (default source)"})
    EXPECT_NE(info.find(line), std::string::npos) << line;

  const std::string unregistered = shell(curvetta + "unregister " + library, status);
  EXPECT_EQ(status, 0) << unregistered;
  EXPECT_FALSE(platform::Registry(registry).findProgId(kCurvettaProgId));

  // The registry's own path is given as the library, a file the program cannot load as one; the
  // error has to name that path.
  const std::string notOurs = shell(curvetta + "register " + registry, status);
  EXPECT_NE(status, 0);
  EXPECT_NE(notOurs.find("curvetta register: error 429: The library " + registry), std::string::npos) << notOurs;
}

}  // namespace
}  // namespace tessil::host
