// fork, exec and wait, with the outputs in files so that no pipe can fill up.
#include "tests/host/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/temporary_folder.h"

namespace tessil::testing {

namespace {

// Runs a program in a child process and hands back its exit status and everything it printed. The
// parent prepares the stream files, arguments and environment, then forks; the child moves to its
// folder, connects the files to its standard streams and executes the program. The parent waits
// before it reads the outputs. CurvettaCopy separately builds a runnable copy of the program with
// its libraries and deletes it when destroyed.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramSettings& settings) {
  // Lives until the function returns, so the files are still there when the outputs are read.
  TemporaryFolder streams;
  const std::string in = streams.file("in"), out = streams.file("out"), err = streams.file("err");
  // The temporary stream closes at the end of this statement, so the input is complete before the
  // child opens it.
  std::ofstream(in, std::ios::binary) << settings.input;

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, which must not grow or change from here on.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The environment is made before the fork: the child only calls what is safe there.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // The split is at the first equals sign: "A=b=c" gives A the value "b=c".
    const auto equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : settings.environment) {
    if (value.empty())
      variables.erase(name);
    else
      variables[name] = value;
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Relative paths used after this, the program's included, start from the new folder. Setup
    // failures end with 126 and a failed execve with 127, which the caller sees as ordinary exit
    // statuses. _exit keeps the child from flushing buffers and running exit handlers inherited
    // from the parent.
    if (!settings.folder.empty() && ::chdir(settings.folder.c_str()) != 0) ::_exit(126);
    const int fds[] = {::open(in.c_str(), O_RDONLY), ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                       ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
    for (int i = 0; i < 3; ++i)
      if (fds[i] < 0 || ::dup2(fds[i], i) < 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  ProgramRun run;
  // WEXITSTATUS means something only after a normal exit, so a program killed by a signal gives
  // -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = fileText(out);
  run.err = fileText(err);
  return run;
}

std::string curvettaProgram() { return std::string(TESSIL_BINARY_DIR) + "/bin/curvetta"; }

CurvettaCopy::CurvettaCopy() {
  namespace fs = std::filesystem;
  // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the
  // folder's real name.
  std::string pattern = (fs::temp_directory_path() / "tessil-program.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  const fs::path root(folder_), build(TESSIL_BINARY_DIR);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "lib");
  fs::copy_file(build / "bin" / "curvetta", root / "bin" / "curvetta");
  // Links are copied as links, so the library keeps the names it is registered and found by.
  for (const auto& folder : {fs::path("lib"), fs::path("lib") / "tessil"}) {
    fs::create_directories(root / folder);
    for (const auto& entry : fs::directory_iterator(build / folder)) {
      // Matching ".so" anywhere keeps versioned names such as libx.so.1. The tessil folder, met
      // while listing lib, is skipped here and gets its own round.
      if (entry.path().filename().string().find(".so") == std::string::npos || entry.is_directory()) continue;
      fs::copy(entry.path(), root / folder / entry.path().filename(), fs::copy_options::copy_symlinks);
    }
  }
  // mkdtemp makes a folder that only its owner can enter, so reading and entering are opened to
  // everyone, and writing stays with the owner.
  const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                    fs::perms::others_exec;
  for (const auto& folder : {root, root / "bin", root / "lib", root / "lib" / "tessil"}) fs::permissions(folder, open);
}

CurvettaCopy::~CurvettaCopy() {
  // The overload with an error code reports failures without throwing, as a destructor must not
  // throw.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string CurvettaCopy::program() const { return folder_ + "/bin/curvetta"; }

std::string CurvettaCopy::libraryFolder() const { return folder_ + "/lib"; }

std::string CurvettaCopy::moduleFolder() const { return folder_ + "/lib/tessil"; }

}  // namespace tessil::testing
