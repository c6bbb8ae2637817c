// The window host under a private Xvfb: screenshots against the PNG snapshot, pushes of
// changed regions, exposure, resizes both ways, the modal message box and closing.
#include "host/window/window_host.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/hosting/picture_elements.h"
#include "painting/control_painter.h"
#include "painting/element_places.h"
#include "painting/png_writer.h"
#include "tests/support/surface_drawing.h"
#include "tests/support/x11_screenshot.h"
#include "tests/support/xvfb_server.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/decoded_bitmap.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/window_host_fixture.h"
#include "tests/support/x11_windows.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tessil::host {
namespace {

using platform::Bitmap;
using platform::Rgb;
using Clock = std::chrono::steady_clock;
using testing::screenshot;

constexpr Rgb kMagenta{0xFF, 0x00, 0xFF};

// How far a window's picture may stray from the snapshot: every pixel within `levels` per
// channel, except at most `joints` pixels within `jointLevels` (where two strokes of a
// growing curve meet, the pixels they share are shaded twice).
struct Tolerance {
  int levels = 0;
  int joints = 0;
  int jointLevels = 0;
};

// Each push strokes the segments drawn since the last one, so the pixels two anti-aliased
// strokes share at a joint between two pushes are shaded twice: up to six where the curve
// turns steeply, each at most a quarter of the way from background to curve (64 levels).
// How many joints fall between pushes depends on how fast the segments come: every joint
// in a slow build.
constexpr int kSharedPixelsAtAJoint = 6;

Tolerance jointsShadedTwice(int joints) { return {2, joints * kSharedPixelsAtAJoint, 64}; }

// Comparison within a tolerance; on a difference the actual, expected and difference images
// go to test-output/ in the build folder.
::testing::AssertionResult sameImage(const Bitmap& actual, const Bitmap& expected, const std::string& name,
                                     Tolerance tolerance = {}) {
  int32_t joints = 0;
  const auto near = [&](platform::Rgb a, platform::Rgb b) {
    const int apart = std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
    if (apart <= tolerance.levels) return true;
    return apart <= tolerance.jointLevels && ++joints <= tolerance.joints;
  };
  int32_t mismatches = 0;
  const bool sameSize = actual.width() == expected.width() && actual.height() == expected.height();
  Bitmap difference(std::max(actual.width(), expected.width()), std::max(actual.height(), expected.height()),
                    {0, 0, 0});
  for (int32_t y = 0; y < difference.height(); ++y)
    for (int32_t x = 0; x < difference.width(); ++x) {
      const bool inBoth = x < actual.width() && y < actual.height() && x < expected.width() && y < expected.height();
      if (inBoth && near(actual.pixel(x, y), expected.pixel(x, y))) continue;
      ++mismatches;
      difference.setPixel(x, y, {0xFF, 0xFF, 0xFF});
    }
  if (sameSize && mismatches == 0) return ::testing::AssertionSuccess();
  const std::filesystem::path folder = std::filesystem::path(TESSIL_BINARY_DIR) / "test-output";
  std::filesystem::create_directories(folder);
  if (actual.width() > 0 && actual.height() > 0) writePng(actual, (folder / (name + "-actual.png")).string());
  if (expected.width() > 0 && expected.height() > 0) writePng(expected, (folder / (name + "-expected.png")).string());
  if (difference.width() > 0 && difference.height() > 0) writePng(difference, (folder / (name + "-diff.png")).string());
  return ::testing::AssertionFailure() << actual.width() << "x" << actual.height() << " against " << expected.width()
                                       << "x" << expected.height() << ", " << mismatches << " pixels differ; images in "
                                       << folder.string();
}

std::vector<Atom> atomProperty(Display* display, Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    atoms.assign(values, values + count);
    XFree(data);
  }
  return atoms;
}

void fillWindow(Display* display, Window window, Rgb color) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
  ASSERT_NE(info, nullptr);
  const auto place = [](uint8_t value, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && !(mask & 1)) mask >>= 1, ++shift;
    return (static_cast<unsigned long>(value) * mask / 255) << shift;
  };
  const unsigned long pixel =
      place(color.red, info->red_mask) | place(color.green, info->green_mask) | place(color.blue, info->blue_mask);
  XFree(info);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, pixel);
  XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(attributes.width),
                 static_cast<unsigned>(attributes.height));
  XFreeGC(display, gc);
  XSync(display, False);
}

class WindowHosting : public testing::WindowHostFixture {
 protected:
  // Opens the window host on the private display and shows the control in it.
  WindowHost& open(std::chrono::milliseconds closeAfter = std::chrono::seconds(20)) {
    WindowOptions options;
    options.title = "Curvetta under test";
    options.closeAfter = closeAfter;
    return openHost(options);
  }

  Bitmap snapshotFromPng() {
    testing::TemporaryFolder folder;
    writePng(painter.paint(host::elementsOf(control)), folder.file("control.png"));
    return testing::readBitmapFile(folder.file("control.png"));
  }

  // Handles the host's events until `done` holds or `patience` passes.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(2)) {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
      XSync(tool, False);
      host->processEvents();
      host->sync();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
};

TEST_F(WindowHosting, ScreenshotMatchesThePngSnapshot) {
  WindowHost& window = open();
  control.setGraphBackColor(0xCCFFFF);
  control.setXAxeColor(0x0000FF);
  control.setTitle(u"T\u00EDtulo de prueba");
  window.update();
  // Drawn after the last update: what shows came through the refreshes alone.
  testing::drawPolyline(control, testing::zigzag(control, 40), 0x800000);
  window.sync();
  // The joints the pushes shaded twice (the 39 of the curve) the update below puts right.
  EXPECT_TRUE(
      sameImage(screenshot(tool, window.window()), snapshotFromPng(), "window-after-draw", jointsShadedTwice(39)));
  window.update();
  EXPECT_TRUE(sameImage(screenshot(tool, window.window()), snapshotFromPng(), "window-after-update"));
  EXPECT_EQ(errors.str(), "");
}

// Hands every notice on to the host and remembers the last changed region.
struct RegionRecorder : platform::SurfaceObserver {
  explicit RegionRecorder(WindowHost& host) : host(host) {}
  void refreshed(const platform::PictureBox& surface, platform::PixelRegion changed) override {
    last = changed;
    host.refreshed(surface, changed);
  }
  WindowHost& host;
  platform::PixelRegion last;
};

TEST_F(WindowHosting, RefreshPushesOnlyTheChangedRegionAtOnce) {
  WindowHost& window = open();
  RegionRecorder recorder(window);
  control.setSurfaceObserver(&recorder);
  auto& surface = testing::surfaceOf(control);
  surface.refresh();  // the layout's change of the whole surface goes out first
  window.sync();
  fillWindow(tool, window.window(), kMagenta);
  // A refresh a while after the last push goes out by itself: no further call to the
  // host is made until the screen shows it.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  surface.line(300, 300, 1500, 900);
  surface.refresh();

  const PixelRect place = placeElements(host::elementsOf(control)).grafico;
  ASSERT_EQ(recorder.last.width, 81);  // the segment from pixel 20 to pixel 100
  // The window pushes the changed pixels and the two around them its smooth stroke reaches.
  const PixelRect pushed = PixelRect{place.left + recorder.last.left - 2, place.top + recorder.last.top - 2,
                                     recorder.last.width + 4, recorder.last.height + 4}
                               .intersection(place);
  const Bitmap expected = painter.paint(host::elementsOf(control));
  int32_t wrongInside = 0, wrongOutside = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  do {
    const Bitmap shot = screenshot(tool, window.window());
    wrongInside = wrongOutside = 0;
    for (int32_t y = 0; y < shot.height(); ++y)
      for (int32_t x = 0; x < shot.width(); ++x) {
        if (pushed.contains(x, y))
          wrongInside += shot.pixel(x, y) != expected.pixel(x, y);
        else
          wrongOutside += shot.pixel(x, y) != kMagenta;
      }
  } while (wrongInside != 0 && Clock::now() < deadline);
  EXPECT_EQ(wrongInside, 0);
  EXPECT_EQ(wrongOutside, 0);
}

TEST_F(WindowHosting, ExposedPartsRepaintFromTheLastPaint) {
  WindowHost& window = open();
  testing::drawPolyline(control, testing::zigzag(control, 12));
  fillWindow(tool, window.window(), kMagenta);
  XClearArea(tool, window.window(), 0, 0, 0, 0, True);
  const Bitmap expected = snapshotFromPng();
  // Exposed parts show what the pushes painted, joints and all.
  pumpUntil([&] { return sameImage(screenshot(tool, window.window()), expected, "ignored", jointsShadedTwice(11)); });
  EXPECT_TRUE(sameImage(screenshot(tool, window.window()), expected, "window-exposed", jointsShadedTwice(11)));
}

TEST_F(WindowHosting, ResizingTheWindowResizesTheControlAndLaysItOut) {
  WindowHost& window = open();
  XResizeWindow(tool, window.window(), 600, 400);
  ASSERT_TRUE(pumpUntil([&] { return control.userControl().width() == 9000; }));
  EXPECT_EQ(control.userControl().height(), 6000);
  EXPECT_EQ(control.cuadroGrafico().width(), 9000);
  EXPECT_EQ(control.grafico().width(), 7650);  // 85 % of the frame: the layout ran
  EXPECT_EQ(control.grafico().image().width(), 510);
  EXPECT_TRUE(sameImage(screenshot(tool, window.window()), painter.paint(host::elementsOf(control)), "window-resized"));
}

TEST_F(WindowHosting, WindowFollowsTheControlsSize) {
  WindowHost& window = open();
  control.resize(300 * 15, 200 * 15);
  window.update();
  XWindowAttributes attributes{};
  XGetWindowAttributes(tool, window.window(), &attributes);
  EXPECT_EQ(attributes.width, 300);
  EXPECT_EQ(attributes.height, 200);
  // The window's own notice of the new size must not resize the control once more.
  pumpUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(control.userControl().width(), 4500);
  EXPECT_TRUE(
      sameImage(screenshot(tool, window.window()), painter.paint(host::elementsOf(control)), "window-followed"));
}

TEST_F(WindowHosting, FinishReturnsWhenTheWindowIsClosed) {
  WindowHost& window = open();
  testing::requestClose(tool, window.window());
  const auto start = Clock::now();
  window.finish();
  EXPECT_TRUE(window.closed());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

TEST_F(WindowHosting, FinishReturnsAfterTheCloseAfterTime) {
  WindowHost& window = open(std::chrono::milliseconds(150));
  const auto start = Clock::now();
  window.finish();
  const auto elapsed = Clock::now() - start;
  EXPECT_TRUE(window.closed());
  EXPECT_GE(elapsed, std::chrono::milliseconds(140));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

enum class Answer { Return, Escape, ClickOk, CloseRequest };

class MessageDialog : public WindowHosting, public ::testing::WithParamInterface<Answer> {};

void answer(Display* display, Window dialog, Answer how) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, dialog, &attributes);
  XEvent event{};
  switch (how) {
    case Answer::Return:
    case Answer::Escape:
      event.xkey.type = KeyPress;
      event.xkey.window = dialog;
      event.xkey.root = DefaultRootWindow(display);
      event.xkey.same_screen = True;
      event.xkey.keycode = XKeysymToKeycode(display, how == Answer::Return ? XK_Return : XK_Escape);
      XSendEvent(display, dialog, True, KeyPressMask, &event);
      break;
    case Answer::ClickOk:
      event.xbutton.type = ButtonPress;
      event.xbutton.window = dialog;
      event.xbutton.root = DefaultRootWindow(display);
      event.xbutton.same_screen = True;
      event.xbutton.button = Button1;
      // The OK button sits centred along the bottom edge.
      event.xbutton.x = attributes.width / 2;
      event.xbutton.y = attributes.height - 12 - 11;
      XSendEvent(display, dialog, True, ButtonPressMask, &event);
      event.xbutton.type = ButtonRelease;
      XSendEvent(display, dialog, True, ButtonReleaseMask, &event);
      break;
    case Answer::CloseRequest:
      testing::requestClose(display, dialog);
      break;
  }
  XSync(display, False);
}

TEST_P(MessageDialog, IsAModalDialogOverTheWindowThatClosesOnItsAnswers) {
  WindowHost& window = open();
  const std::string caption = "Aviso de prueba \u00F1";
  Window transientFor = 0;
  std::vector<Atom> state;
  Bitmap shot;
  std::atomic<bool> found = false;
  std::thread user([&, display = server_->display()] {
    Display* own = XOpenDisplay(display.c_str());
    if (own == nullptr) return;
    const Window dialog = testing::findWindow(own, caption, std::chrono::seconds(10));
    if (dialog != 0) {
      found = true;
      XGetTransientForHint(own, dialog, &transientFor);
      state = atomProperty(own, dialog, "_NET_WM_STATE");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shot = screenshot(own, dialog);
      answer(own, dialog, GetParam());
    }
    XCloseDisplay(own);
  });
  const auto start = Clock::now();
  const int32_t result = window.messageBox().show(u"Imposible construir el gr\u00E1fico.",
                                                  platform::kMessageBoxExclamation, u"Aviso de prueba \u00F1");
  const auto elapsed = Clock::now() - start;
  user.join();
  ASSERT_TRUE(found) << "no dialog titled " << caption;
  EXPECT_EQ(result, platform::kMessageBoxOk);
  EXPECT_LT(elapsed, std::chrono::seconds(10)) << "the dialog answered itself instead of closing on the answer";
  EXPECT_EQ(transientFor, window.window());
  EXPECT_EQ(state, std::vector<Atom>{XInternAtom(tool, "_NET_WM_STATE_MODAL", False)});
  ASSERT_GT(shot.width(), 0);
  bool yellow = false, dark = false;
  for (int32_t y = 0; y < shot.height(); ++y)
    for (int32_t x = 0; x < shot.width(); ++x) {
      const Rgb c = shot.pixel(x, y);
      yellow |= c == Rgb{0xFF, 0xFF, 0x00};
      dark |= c.red < 60 && c.green < 60 && c.blue < 60 && x > 60;
    }
  EXPECT_TRUE(yellow) << "no exclamation icon";
  EXPECT_TRUE(dark) << "no text";
  EXPECT_EQ(testing::findWindow(tool, caption, std::chrono::milliseconds(0)), Window{0}) << "the dialog stayed open";
}

INSTANTIATE_TEST_SUITE_P(Answers, MessageDialog,
                         ::testing::Values(Answer::Return, Answer::Escape, Answer::ClickOk, Answer::CloseRequest));

TEST_F(WindowHosting, MessageBoxAnswersItselfAfterTheCloseAfterTime) {
  WindowHost& window = open(std::chrono::milliseconds(100));
  EXPECT_EQ(window.messageBox().show(u"texto", platform::kMessageBoxExclamation, u"Nadie mira"),
            platform::kMessageBoxOk);
  EXPECT_EQ(testing::findWindow(tool, "Nadie mira", std::chrono::milliseconds(0)), Window{0});
}

TEST_F(WindowHosting, CurvettaRunShowOpensTheScriptsControlInAWindow) {
  testing::TemporaryFolder folder;
  const std::string script = folder.file("show.script");
  std::ofstream(script) << "resize 6495 4710\nshow\nsetTitle \"T\u00EDtulo\"\nsetGraphBackColor 13434879\n"
                           "setYAxeColor 32768\ntrace on\nsetGraphBackColor 13434828\nsnapshot \""
                        << folder.file("control.png") << "\"\ngetMaxX\n";
  const std::string program = std::string(TESSIL_BINARY_DIR) + "/bin/curvetta";
  const auto runCurvetta = [&](bool show, const std::string& output) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("DISPLAY", server_->display().c_str(), 1);
      if (!std::freopen(output.c_str(), "w", stdout)) ::_exit(126);
      if (show)
        ::execl(program.c_str(), "curvetta", "run", "--show", "--close-after-ms", "20000", script.c_str(), nullptr);
      else
        ::execl(program.c_str(), "curvetta", "run", script.c_str(), nullptr);
      ::_exit(127);
    }
    return pid;
  };
  const pid_t shown = runCurvetta(true, folder.file("shown.txt"));
  const Window window = testing::findWindow(tool, "Curvetta - " + script, std::chrono::seconds(10));
  ASSERT_NE(window, Window{0});
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(folder.file("control.png")) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The window was brought up to date after the command before the snapshot, and the
  // snapshot changes nothing: what shows now is what the file holds.
  const Bitmap shot = screenshot(tool, window);
  testing::requestClose(tool, window);
  int status = -1;
  ::waitpid(shown, &status, 0);
  EXPECT_EQ(status, 0);
  const auto decoded = testing::readImageFile(folder.file("control.png"));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(sameImage(shot, testing::toBitmap(*decoded), "curvetta-run-show"));

  // The window changes nothing in what the script prints.
  const pid_t plain = runCurvetta(false, folder.file("plain.txt"));
  ::waitpid(plain, &status, 0);
  EXPECT_EQ(status, 0);
  const auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(folder.file("shown.txt")), read(folder.file("plain.txt")));
  EXPECT_EQ(read(folder.file("shown.txt")), "cls\n0\n");
}

}  // namespace
}  // namespace tessil::host
