// The curvetta command.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "host/call_script.h"
#include "host/recordset_arguments.h"

namespace {

constexpr std::string_view kUsage =
    "usage: curvetta run FILE|-\n"
    "  run     drive one Curvetta control from a call script (- reads standard input)\n";

int runCommand(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[2]) == "--help") {
    std::cerr << "usage: curvetta run FILE|-\n"
                 "Runs a call script against a new control: one command a line, # starts a comment.\n"
                 "  resize W H | show | dump | trace on|off | decimal \"SEP\" | MEMBER ARG...\n";
    return argc == 3 ? 0 : 1;
  }
  const std::string path = argv[2];
  const tessil::host::ObjectArgumentReader readRecordset = tessil::host::readRecordsetArgument;
  if (path == "-") return tessil::host::runCallScript(std::cin, "-", std::cout, std::cerr, readRecordset);
  std::ifstream script(path);
  if (!script) {
    std::cerr << "curvetta: cannot open " << path << '\n';
    return tessil::host::kScriptFailed;
  }
  return tessil::host::runCallScript(script, path, std::cout, std::cerr, readRecordset);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
    (argc < 2 ? std::cerr : std::cout) << kUsage;
    return argc < 2 ? 1 : 0;
  }
  const std::string_view command = argv[1];
  if (command == "run") return runCommand(argc, argv);
  std::cerr << "curvetta: unknown command '" << command << "'\n" << kUsage;
  return 1;
}
