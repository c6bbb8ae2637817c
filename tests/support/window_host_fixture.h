// What every test of the window host starts from: a private Xvfb, a connection of the
// test's own to it (as a user's tools have), and a control of the design size to show in a
// host on that display.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "control/curvetta_control.h"
#include "host/window/window_host.h"
#include "painting/control_painter.h"
#include "tests/support/xvfb_server.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace tessil::testing {

class WindowHostFixture : public ::testing::Test {
 protected:
  // A fixture that adds to this checks IsSkipped() and HasFatalFailure() first.
  void SetUp() override {
    std::string whyNot;
    if (!findProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (auto started = XvfbServer::start(whyNot)) server_.emplace(std::move(*started));
    ASSERT_TRUE(server_) << whyNot;
    tool = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(tool, nullptr) << "cannot connect to " << server_->display();
    control.resize(6495, 4710);
    control.show();
  }
  void TearDown() override {
    host.reset();
    if (tool) XCloseDisplay(tool);
  }

  // Opens the host with `options` on the private display, its errors into `errors`, and
  // shows the control in it with the host's message box.
  host::WindowHost& openHost(host::WindowOptions options) {
    options.display = server_->display();
    options.errors = &errors;
    host = std::make_unique<host::WindowHost>(options);
    control.setSurfaceObserver(host.get());
    control.setMessageBox(&host->messageBox());
    host->attach(control);
    return *host;
  }

  std::optional<XvfbServer> server_;
  Display* tool = nullptr;
  control::Curvetta control{[] {
    control::HostServices services;
    services.decimalSeparator = u'.';
    return services;
  }()};
  host::ControlPainter painter;
  std::ostringstream errors;
  std::unique_ptr<host::WindowHost> host;
};

}  // namespace tessil::testing
