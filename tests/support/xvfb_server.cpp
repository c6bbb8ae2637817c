// Starting Xvfb with -displayfd and stopping it again.
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace tessil::testing {

// Finds a program on the search path and runs Xvfb as a child process for as long as its owning
// object lives. The child reports its display number through a pipe, and start returns only after
// reading it or giving up. Ownership rests on the process id: whichever object holds a positive
// one stops and reaps the server.
std::optional<std::string> findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::optional<XvfbServer> XvfbServer::start(std::string& whyNot) {
  const auto program = findProgram("Xvfb");
  if (!program) {
    whyNot = "Xvfb is not installed (Debian package xvfb)";
    return std::nullopt;
  }
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    whyNot = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  const std::string fdText = std::to_string(pipeFds[1]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
    }
    ::execl(program->c_str(), "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    whyNot = std::string("fork: ") + std::strerror(errno);
    return std::nullopt;
  }
  // The server writes its display number and a newline once it accepts connections.
  std::string number;
  for (;;) {
    pollfd ready{pipeFds[0], POLLIN, 0};
    if (::poll(&ready, 1, 20000) <= 0) break;
    char c = 0;
    if (::read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  ::close(pipeFds[0]);
  if (number.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    whyNot = "Xvfb did not start";
    return std::nullopt;
  }
  return XvfbServer(pid, ":" + number);
}

XvfbServer::XvfbServer(XvfbServer&& other) noexcept : pid_(other.pid_), display_(std::move(other.display_)) {
  // Without this, destroying the moved-from object, such as the temporary in start's return, would
  // stop the server the new object owns.
  other.pid_ = -1;
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace tessil::testing
