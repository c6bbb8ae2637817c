// The curvetta command.
#include <malloc.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "host/script/call_script.h"
#include "host/commands/chart_command.h"
#include "host/commands/version.h"
#include "host/library_info.h"
#include "host/hosting/library_registration.h"
#include "host/console/input_file.h"
#include "host/console/printable_text.h"
#include "host/console/standard_output.h"
#include "host/console/exit_status.h"
#include "host/script/recordset_arguments.h"
#include "host/hosting/window_module.h"
#include "platform/component/host/component_library.h"
#include "platform/component/registry.h"
#include "platform/export/picture_format.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"
#include "tessil/curvetta_members.h"

namespace {

// Maps the command line to a command and an exit status. main prepares the process and one output
// stream, dispatchCommand picks the command from the first argument, and the run and library
// commands turn runtime errors into a message on standard error and a failure status. Results go
// to the stream handed down rather than to std::cout, because main checks at the end that this
// output arrived. Help that was asked for goes to the same stream, while usage shown after a
// mistake goes to standard error.
constexpr std::string_view kUsage =
    "usage: curvetta COMMAND ...\n"
    "  demo                 draw the sample readings into out/graph.bmp and out/control.png\n"
    "  table FILE.csv|-     draw a table of points from a CSV file (- reads standard input)\n"
    "  polynomial --coef C0,C1,... --from A --to B --step H\n"
    "                       draw a polynomial sampled from A to B\n"
    "  query (--sqlite FILE | --postgresql CONNINFO) --sql QUERY\n"
    "                       draw a column of a query's records\n"
    "                       (each chart command takes --help and the chart options)\n"
    "  run [--show] FILE|-  drive one Curvetta control from a call script (- reads standard input)\n"
    "  register [LIBRARY]   register the library (default: lib/libtessil.so beside bin/)\n"
    "  unregister [LIBRARY] remove what register wrote\n"
    "  info [LIBRARY]       print the library's version data and type library\n"
    "  --help               print this help (or -h); COMMAND --help describes each command\n"
    "  --version            print the version (or -V; COMMAND --version too)\n"
    "The registry is $TESSIL_REGISTRY, else $XDG_DATA_HOME/tessil/registry.json\n"
    "(by default ~/.local/share/tessil/registry.json).\n";

// The snapshot's formats and scales as the table of picture formats has them.
std::string runUsage() {
  namespace host = tessil::host;
  return "usage: curvetta run [--verbose] [--show [--close-after-ms N]] FILE|-\n"
         "Runs a call script against a new control: one command a line, # starts a comment.\n"
         "  resize W H | show | dump | trace on|off | decimal \"SEP\" | snapshot \"FILE\" [S] | MEMBER ARG...\n"
         "                       (snapshot: FILE" +
         host::pictureFormatList(host::PictureFormats::Snapshots, ".", "or") + " at scale S, " +
         std::to_string(host::kMinPictureScale) + " to " + std::to_string(host::kMaxPictureScale) +
         ")\n"
         "  --verbose            says which library the control comes from\n"
         "  --show               shows the control in a window while the script runs, and keeps\n"
         "                       the window open until it is closed (Escape or q close it too)\n"
         "  --close-after-ms N   with --show: closes the window N milliseconds after the script\n"
         "                       ends, and answers message boxes after N milliseconds\n"
         "  --help               print this help (or -h)\n"
         "  --version            print the version (or -V)\n";
}

// What register, unregister and info do, after their usage line.
constexpr std::string_view kRegisterHelp =
    "Registers tessil.Curvetta from LIBRARY in the registry, so that hosts create the control\n"
    "by that name without knowing where the library lies.\n";
constexpr std::string_view kUnregisterHelp = "Removes the registration that register wrote for LIBRARY.\n";
// The interfaces and the number of members come from the member rows.
#define TESSIL_COUNT_MEMBER(...) +1
// Each member row expands to +1, so two rows would give 0 +1 +1 = 2 and the help text follows the
// rows without a number to maintain.
constexpr int kMemberCount = 0 TESSIL_MEMBERS(TESSIL_COUNT_MEMBER, TESSIL_SCHEMA_NOTHING, ~);
#undef TESSIL_COUNT_MEMBER
#define TESSIL_INTERFACE_NAME(TAG, name, ...) name,
constexpr std::string_view kInterfaceNames[] = {TESSIL_CURVETTA_INTERFACES(TESSIL_INTERFACE_NAME)};
#undef TESSIL_INTERFACE_NAME

// Joins the interface names as prose: "A", "A and B", or "A, B and C". From two names on, the
// sentence takes its plural form and other line breaks.
std::string infoHelp() {
  std::string interfaces;
  for (std::size_t i = 0; i < std::size(kInterfaceNames); ++i)
    interfaces += std::string(i == 0                                ? ""
                              : i + 1 == std::size(kInterfaceNames) ? " and "
                                                                    : ", ") +
                  std::string(kInterfaceNames[i]);
  const bool several = std::size(kInterfaceNames) > 1;
  if (several)
    return "Prints LIBRARY's version data and its type library: the class, the\n" + interfaces +
           " interfaces\nand their " + std::to_string(kMemberCount) +
           " members with their dispatch identifiers. The registry is not touched.\n";
  return "Prints LIBRARY's version data and its type library: the class, the " + interfaces + " interface\nand its " +
         std::to_string(kMemberCount) + " members with their dispatch identifiers. The registry is not touched.\n";
}
constexpr std::string_view kLibraryOptions =
    "  LIBRARY              the component library (default: lib/libtessil.so beside bin/)\n"
    "  --help               print this help (or -h)\n"
    "  --version            print the version (or -V)\n"
    "The registry is $TESSIL_REGISTRY, else $XDG_DATA_HOME/tessil/registry.json\n"
    "(by default ~/.local/share/tessil/registry.json).\n";

bool isHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }
bool isVersion(std::string_view argument) { return argument == "--version" || argument == "-V"; }

// closeAfter stays empty when the option is not given, which keeps that case apart from a time of
// 0 milliseconds. A path of "-" stands for standard input.
struct RunOptions {
  bool show = false;
  bool verbose = false;
  std::optional<std::chrono::milliseconds> closeAfter;
  std::string path;
};

// Starts at argv[2], after the program and the command name. Any mistake gives nullopt, which the
// caller answers with the usage text. Options may stand before or after the path and may repeat,
// the last time given winning; a second path is refused.
std::optional<RunOptions> parseRunOptions(int argc, char** argv) {
  RunOptions options;
  bool havePath = false;
  bool operandsOnly = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view argument = argv[i];
    // Only the first "--" is a separator. A second one falls through to the operand branch and is
    // taken as a file name.
    if (!operandsOnly && argument == "--") {
      operandsOnly = true;
      continue;
    }
    // --close-after-ms=N is --close-after-ms N.
    std::optional<std::string_view> attached;
    // Only text that starts with "--" is split, so a file named a=b.txt keeps its equals sign. The
    // flags test that nothing is attached, so --show=1 reaches the last branch and is refused.
    if (const auto equals = argument.find('=');
        !operandsOnly && argument.starts_with("--") && equals != argument.npos) {
      attached = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
    }
    if (operandsOnly || argument == "-" || !argument.starts_with("-")) {
      if (havePath) return std::nullopt;
      options.path = argument;
      havePath = true;
    } else if (argument == "--show" && !attached) {
      options.show = true;
    } else if (argument == "--verbose" && !attached) {
      options.verbose = true;
    } else if (argument == "--close-after-ms" && (attached || i + 1 < argc)) {
      // Taking the value from the next argument also advances i, or the loop would read the number
      // again as the script's path.
      const std::string_view text = attached ? *attached : std::string_view(argv[++i]);
      long long value = -1;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The whole text has to be a number from zero up: "50ms" stops after 50, "-5" is below zero,
      // and empty text or a value too large for long long sets the error.
      if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
      options.closeAfter = std::chrono::milliseconds(value);
    } else {
      return std::nullopt;
    }
  }
  // Tested after the loop because --show may follow --close-after-ms. A closing time without a
  // window is refused rather than ignored.
  if (!havePath || (options.closeAfter && !options.show)) return std::nullopt;
  return options;
}

// The name serves messages and the window title, not the opening of the script. A null verbose
// stream means that --verbose was not given, and a null view that the script runs without a
// window.
int runScript(std::istream& script, const std::string& name, const RunOptions& options, std::ostream& out) {
  const tessil::host::ObjectArgumentReader readRecordset = tessil::host::readRecordsetArgument;
  std::ostream* verbose = options.verbose ? &std::cerr : nullptr;
  const std::string library = tessil::host::defaultLibraryPath();
  if (!options.show)
    return tessil::host::runCallScript(script, name, out, std::cerr, readRecordset, nullptr, library, verbose);
  tessil::host::WindowOptions window;
  window.title = "Curvetta - " + name;
  window.closeAfter = options.closeAfter;
  // Opened before the script runs, so a window that cannot be had stops the run with no command
  // carried out. The pointer is kept here for the whole run, since runCallScript gets only a bare
  // one.
  const auto host = tessil::host::openWindow(window);
  return tessil::host::runCallScript(script, name, out, std::cerr, readRecordset, host.get(), library, verbose);
}

// Bad arguments end in kScriptMalformed, where libraryCommand uses kExitMisused. A script that
// cannot be opened and a runtime error that leaves the run both end in kScriptFailed.
int runCommand(int argc, char** argv, std::ostream& out) {
  if (argc == 3 && isHelp(argv[2])) {
    out << runUsage();
    return tessil::host::kExitDone;
  }
  const auto options = parseRunOptions(argc, argv);
  if (!options) {
    std::cerr << runUsage();
    return tessil::host::kScriptMalformed;
  }
  try {
    // This holds after "--" too, so a file really named "-" has to be given as "./-".
    if (options->path == "-") return runScript(std::cin, "-", *options, out);
    // The name as messages print it: a file name may hold control characters.
    const std::string shown = tessil::host::printableText(options->path, tessil::host::kQuotedFieldLimit);
    std::ifstream script;
    // An empty reason means that the file is open and script can be read.
    if (const std::string reason = tessil::host::openInputFile(options->path, script); !reason.empty()) {
      std::cerr << "curvetta run: cannot open " << shown << ": " << reason << '\n';
      return tessil::host::kScriptFailed;
    }
    return runScript(script, shown, *options, out);
  } catch (const tessil::platform::RuntimeError& error) {
    // Sends the script's output on before the message, so the two keep their order when both
    // streams lead to the same place.
    out.flush();
    std::cerr << "curvetta: " << tessil::host::printableMessage(error.description()) << '\n';
    return tessil::host::kScriptFailed;
  }
}

// register, unregister and info: one optional argument, the library.
int libraryCommand(std::string_view command, int argc, char** argv, std::ostream& out) {
  // Decided before the shift below, so "info -- -h" means a library named -h, while "info -h" asks
  // for help.
  const bool help = argc == 3 && isHelp(argv[2]);
  // "--" ends the options, so a library whose name starts with '-' can be given.
  const bool ended = argc >= 3 && std::string_view(argv[2]) == "--";
  // Drops the separator so that argv[2] is the library again: for "info -- -x" argc goes from 4 to
  // 3. With nothing after "--" it becomes 2 and the default library is used. The command name was
  // passed separately, so shifting argv does not lose it.
  if (ended) {
    --argc;
    ++argv;
  }
  if (help || argc > 3 || (!ended && argc == 3 && std::string_view(argv[2]).starts_with("-"))) {
    std::ostream& usage = help ? out : std::cerr;
    usage << "usage: curvetta " << command << " [LIBRARY]\n"
          << (command == "register"     ? std::string(kRegisterHelp)
              : command == "unregister" ? std::string(kUnregisterHelp)
                                        : infoHelp())
          << kLibraryOptions;
    return help ? tessil::host::kExitDone : tessil::host::kExitMisused;
  }
  const std::string library = argc == 3 ? argv[2] : tessil::host::defaultLibraryPath();
  try {
    // info does not touch the registry and skips the wait. A lock found free is given up again
    // before this call returns, so the update below still has to take it for itself.
    if (command != "info")
      tessil::host::awaitRegistryLock([&](const std::string& lockPath) {
        std::cerr << "curvetta " << command << ": waiting for the registry's lock file " << lockPath
                  << ", which another process holds\n";
        std::cerr.flush();
      });
    if (command == "register") {
      tessil::host::registerLibrary(library);
      out << "registered " << tessil::kCurvettaProgId << " from " << library << " in "
          << tessil::platform::registryPath() << '\n';
    } else if (command == "unregister") {
      tessil::host::unregisterLibrary(library);
      out << "unregistered " << tessil::kCurvettaProgId << " of " << library << " from "
          << tessil::platform::registryPath() << '\n';
    } else {
      // The loaded library is a temporary that lives until the end of this statement, which covers
      // all of the printing.
      tessil::host::printLibraryInfo(*tessil::platform::ComponentLibrary::load(library), out);
    }
  } catch (const tessil::platform::RuntimeError& error) {
    std::cerr << "curvetta " << command << ": error " << error.number() << ": "
              << tessil::host::printableMessage(error.description()) << '\n';
    return tessil::host::kExitFailed;
  }
  return tessil::host::kExitDone;
}

// Also decides whether main puts argv[1] into its messages, so only known names get there and any
// other text is left out.
bool isCommand(std::string_view name) {
  return name == "run" || name == "register" || name == "unregister" || name == "info" ||
         tessil::host::findChartSubcommand(name) != nullptr;
}

int dispatchCommand(int argc, char** argv, std::ostream& out) {
  if (argc < 2 || isHelp(argv[1])) {
    (argc < 2 ? std::cerr : out) << kUsage;
    return argc < 2 ? tessil::host::kExitMisused : tessil::host::kExitDone;
  }
  const std::string_view command = argv[1];
  // "run --version" is answered here, before run would parse it as an option. With an unknown
  // command the test fails and the argument ends in the error at the bottom.
  if (isVersion(command) || (argc == 3 && isVersion(argv[2]) && isCommand(command))) {
    out << tessil::host::versionLine() << '\n';
    return tessil::host::kExitDone;
  }
  if (command == "run") return runCommand(argc, argv, out);
  // argc is at least 2 here, so the range from argv + 2 to argv + argc is valid, and empty when
  // the command stands alone.
  if (const auto chart = tessil::host::findChartSubcommand(command))
    return chart({argv + 2, argv + argc}, {std::cin, out, std::cerr}, tessil::host::defaultLibraryPath());
  if (command == "register" || command == "unregister" || command == "info")
    return libraryCommand(command, argc, argv, out);
  std::cerr << "curvetta: unknown command '" << tessil::host::printableText(command, tessil::host::kQuotedFieldLimit)
            << "'\n"
            << kUsage;
  return tessil::host::kExitMisused;
}

}  // namespace

// The allocator and stream settings come first, because they have to be in place before a command
// allocates its buffers or reads its input.
int main(int argc, char** argv) {
  // A chart command allocates and frees a few buffers of hundreds of kilobytes (the table,
  // the display list, bitmaps, the picture). Served by mmap, each is handed back to the
  // kernel when freed and faulted in page by page when the next one is made; kept in the
  // heap, freed memory is reused. A quarter of a snapshot's page faults go this way.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Blocks under 32 MiB now come from the heap, whose free top glibc would otherwise hand back
  // early. With 64 << 20, which is 67,108,864 bytes, freed buffers stay for reuse.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Has to precede the first use of the standard streams. From here on, output through C stdio and
  // through these streams has no guaranteed order between them.
  std::ios::sync_with_stdio(false);
  tessil::host::holdStandardDescriptors();
  tessil::host::DescriptorBuffer standardOutput;
  // The buffer is declared before the stream that writes into it, so it is destroyed after it.
  std::ostream out(&standardOutput);
  const std::string who = argc >= 2 && isCommand(argv[1]) ? "curvetta " + std::string(argv[1]) : "curvetta";
  int status = tessil::host::kExitFailed;
  try {
    status = dispatchCommand(argc, argv, out);
  } catch (const std::bad_alloc&) {
    // The run and library commands catch only RuntimeError, so an allocation failure unwinds to
    // here with their output possibly still held in the stream; it is flushed before the message.
    out.flush();
    std::cerr << who << ": " << tessil::platform::errorLine(tessil::platform::ErrorNumber::OutOfMemory) << '\n';
    status = tessil::host::kExitFailed;
  }
  // Output that did not reach its reader is a failure, whatever the command did.
  if (!tessil::host::finishStandardOutput(out, standardOutput, who, std::cerr) && status == tessil::host::kExitDone)
    status = tessil::host::kExitFailed;
  // The output is finished even after a failed command, as that call is the first operand of the
  // test. Only kExitDone is replaced, so a failure status chosen by the command survives.
  return status;
}
