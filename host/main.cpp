// The curvetta command.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "host/call_script.h"
#include "host/library_info.h"
#include "host/library_registration.h"
#include "platform/component/component_library.h"
#include "platform/component/registry.h"
#include "platform/runtime_error.h"
#include "tessil/curvetta.h"

namespace {

constexpr std::string_view kUsage =
    "usage: curvetta COMMAND ...\n"
    "  run FILE|-           drive one Curvetta control from a call script (- reads standard input)\n"
    "  register [LIBRARY]   register the library (default: lib/libtessil.so beside bin/)\n"
    "  unregister [LIBRARY] remove what register wrote\n"
    "  info [LIBRARY]       print the library's version data and type library\n"
    "The registry is $TESSIL_REGISTRY, else $XDG_DATA_HOME/tessil/registry.json\n"
    "(by default ~/.local/share/tessil/registry.json).\n";

int runCommand(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[2]) == "--help") {
    std::cerr << "usage: curvetta run FILE|-\n"
                 "Runs a call script against a new control: one command a line, # starts a comment.\n"
                 "  resize W H | show | dump | trace on|off | decimal \"SEP\" | MEMBER ARG...\n";
    return argc == 3 ? 0 : 1;
  }
  const std::string path = argv[2];
  if (path == "-") return tessil::host::runCallScript(std::cin, "-", std::cout, std::cerr);
  std::ifstream script(path);
  if (!script) {
    std::cerr << "curvetta: cannot open " << path << '\n';
    return tessil::host::kScriptFailed;
  }
  return tessil::host::runCallScript(script, path, std::cout, std::cerr);
}

// register, unregister and info: one optional argument, the library.
int libraryCommand(std::string_view command, int argc, char** argv) {
  if (argc > 3 || (argc == 3 && std::string_view(argv[2]) == "--help")) {
    std::cerr << "usage: curvetta " << command << " [LIBRARY]\n";
    return argc == 3 ? 0 : 1;
  }
  const std::string library = argc == 3 ? argv[2] : tessil::host::defaultLibraryPath();
  try {
    if (command == "register") {
      tessil::host::registerLibrary(library);
      std::cout << "registered " << tessil::kCurvettaProgId << " from " << library << " in "
                << tessil::platform::registryPath() << '\n';
    } else if (command == "unregister") {
      tessil::host::unregisterLibrary(library);
      std::cout << "unregistered " << tessil::kCurvettaProgId << " of " << library << " from "
                << tessil::platform::registryPath() << '\n';
    } else {
      tessil::host::printLibraryInfo(*tessil::platform::ComponentLibrary::load(library), std::cout);
    }
  } catch (const tessil::platform::RuntimeError& error) {
    std::cerr << "curvetta " << command << ": error " << error.number() << ": " << error.description() << '\n';
    return 1;
  }
  return 0;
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
  if (command == "register" || command == "unregister" || command == "info")
    return libraryCommand(command, argc, argv);
  std::cerr << "curvetta: unknown command '" << command << "'\n" << kUsage;
  return 1;
}
