// Running tests/hardening/memory_limit_child: one allocation-heavy step in a fresh process
// whose address space is limited, so that memory runs out the way it does on a full machine.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tessil::testing {

/// False under AddressSanitizer, which reserves more address space than any limit allows.
inline bool canLimitAddressSpace() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}

struct ChildResult {
  bool exitedNormally = false;
  std::string output;
};

/// Runs the scenario with `bytesLeft` bytes of address space to spare, standard input read
/// from `input` (a file name) when given, else from the output of the shell command
/// `feeder` when given.
inline ChildResult runLimitedChild(const std::string& scenario, std::size_t bytesLeft, const std::string& input = "",
                                   const std::string& feeder = "") {
  const std::string child =
      std::string(TESSIL_BINARY_DIR) + "/bin/memory_limit_child " + scenario + " " + std::to_string(bytesLeft);
  const std::string command = !input.empty()    ? child + " < '" + input + "'"
                              : !feeder.empty() ? feeder + " | " + child
                                                : child + " < /dev/null";
  ChildResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace tessil::testing
