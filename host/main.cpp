// The curvetta command.
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "host/call_script.h"
#include "host/recordset_arguments.h"
#include "host/window_host.h"
#include "platform/runtime_error.h"

namespace {

constexpr std::string_view kUsage =
    "usage: curvetta run [--show [--close-after-ms N]] FILE|-\n"
    "  run     drive one Curvetta control from a call script (- reads standard input)\n";

constexpr std::string_view kRunUsage =
    "usage: curvetta run [--show [--close-after-ms N]] FILE|-\n"
    "Runs a call script against a new control: one command a line, # starts a comment.\n"
    "  resize W H | show | dump | trace on|off | decimal \"SEP\" | snapshot \"FILE.png\" | MEMBER ARG...\n"
    "  --show               shows the control in a window while the script runs, and keeps\n"
    "                       the window open until it is closed (Escape or q close it too)\n"
    "  --close-after-ms N   with --show: closes the window N milliseconds after the script\n"
    "                       ends, and answers message boxes after N milliseconds\n";

struct RunOptions {
  bool show = false;
  std::optional<std::chrono::milliseconds> closeAfter;
  std::string path;
};

std::optional<RunOptions> parseRunOptions(int argc, char** argv) {
  RunOptions options;
  bool havePath = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--show") {
      options.show = true;
    } else if (argument == "--close-after-ms" && i + 1 < argc) {
      const std::string_view text = argv[++i];
      long long value = -1;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
      options.closeAfter = std::chrono::milliseconds(value);
    } else if (!havePath && (argument == "-" || !argument.starts_with("-"))) {
      options.path = argument;
      havePath = true;
    } else {
      return std::nullopt;
    }
  }
  if (!havePath || (options.closeAfter && !options.show)) return std::nullopt;
  return options;
}

int runScript(std::istream& script, const std::string& name, const RunOptions& options) {
  const tessil::host::ObjectArgumentReader readRecordset = tessil::host::readRecordsetArgument;
  if (!options.show) return tessil::host::runCallScript(script, name, std::cout, std::cerr, readRecordset);
  tessil::host::WindowOptions window;
  window.title = "Curvetta - " + name;
  window.closeAfter = options.closeAfter;
  tessil::host::WindowHost host(window);
  return tessil::host::runCallScript(script, name, std::cout, std::cerr, readRecordset, &host);
}

int runCommand(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[2]) == "--help") {
    std::cerr << kRunUsage;
    return 0;
  }
  const auto options = parseRunOptions(argc, argv);
  if (!options) {
    std::cerr << kRunUsage;
    return 1;
  }
  try {
    if (options->path == "-") return runScript(std::cin, "-", *options);
    std::ifstream script(options->path);
    if (!script) {
      std::cerr << "curvetta: cannot open " << options->path << '\n';
      return tessil::host::kScriptFailed;
    }
    return runScript(script, options->path, *options);
  } catch (const tessil::platform::RuntimeError& error) {
    std::cout.flush();
    std::cerr << "curvetta: " << error.description() << '\n';
    return tessil::host::kScriptFailed;
  }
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
