// A private Xvfb server for tests and benchmarks that need an X display.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tessil::testing {

/// Starts `Xvfb -displayfd ... -screen 0 1024x768x24 -nolisten tcp`, which picks a free
/// display number itself, and stops it on destruction.
class XvfbServer {
 public:
  /// The running server, or nothing with `whyNot` saying why (not installed, did not start).
  static std::optional<XvfbServer> start(std::string& whyNot);

  XvfbServer(XvfbServer&& other) noexcept;
  XvfbServer& operator=(XvfbServer&&) = delete;
  XvfbServer(const XvfbServer&) = delete;
  ~XvfbServer();

  /// The display name, as in ":3".
  const std::string& display() const noexcept { return display_; }

 private:
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_ = -1;
  std::string display_;
};

/// The path of a program found on $PATH, or nothing.
std::optional<std::string> findProgram(const std::string& name);

}  // namespace tessil::testing
