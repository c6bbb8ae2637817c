// The call script's snapshot: the whole control as a PNG, and its errors.
#include <gtest/gtest.h>

#include <sstream>

#include "host/script/call_script.h"
#include "host/hosting/picture_elements.h"
#include "painting/control_painter.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/script_run.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

// Runs scripts with snapshot commands in-process and checks the status, the printed text and the
// files left behind. A snapshot that cannot be made prints an error and the script goes on, while
// wrong arguments end the run as malformed. The picture is compared pixel by pixel with one
// painted directly from a control.
testing::ScriptRun run(const std::string& script) { return testing::runScript(script, {}, "snap.script"); }

TEST(SnapshotCommand, WritesTheWholeControlAsPainted) {
  testing::TemporaryFolder folder;
  const std::string path = folder.file("control.png");
  const auto r =
      run("resize 6495 4710\nshow\nsetTitle \"Lecturas\"\nsetTitleForecolor 255\nsnapshot \"" + path + "\"\ngetMaxX\n");
  EXPECT_EQ(r.status, kScriptCompleted);
  EXPECT_EQ(r.out, "0\n");
  EXPECT_EQ(r.diagnostics, "");

  // The same calls as the script's, made on a control directly: change both together or the
  // pictures differ.
  control::Curvetta control;
  control.resize(6495, 4710);
  control.show();
  control.setTitle(u"Lecturas");
  control.setTitleForecolor(255);
  const platform::Bitmap expected = ControlPainter().paint(host::elementsOf(control));
  const auto decoded = testing::readImageFile(path);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, expected.width());
  ASSERT_EQ(decoded->height, expected.height());
  int mismatches = 0;
  for (int32_t y = 0; y < expected.height(); ++y)
    for (int32_t x = 0; x < expected.width(); ++x) mismatches += decoded->at(x, y) != expected.pixel(x, y);
  EXPECT_EQ(mismatches, 0);
}

TEST(SnapshotCommand, FailuresPrintTheirErrorAndTheScriptGoesOn) {
  testing::TemporaryFolder folder;
  // The missing folder gives error 76, the 0 by 0 control error 380; getMaxY's 0 shows the script
  // went on.
  const auto r = run("snapshot \"" + folder.file("no/such/folder/control.png") + "\"\nresize 0 0\nsnapshot \"" +
                     folder.file("empty.png") + "\"\ngetMaxY\n");
  EXPECT_EQ(r.status, kScriptCompleted);
  EXPECT_EQ(r.out, "error 76: Path not found\nerror 380: Invalid property value\n0\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

TEST(SnapshotCommand, TakesTheFormatOfItsNameAndAnOptionalScale) {
  testing::TemporaryFolder folder;
  const auto r =
      run("resize 6495 4710\nshow\nsnapshot \"" + folder.file("c.png") + "\" 2\nsnapshot \"" + folder.file("c.svg") +
          "\"\nsnapshot \"" + folder.file("c.pdf") + "\" 4\nsnapshot \"" + folder.file("c.png") + "\" 5\nsnapshot \"" +
          folder.file("c.gif") + "\"\nsnapshot \"" + folder.file("d.png") + "\" 1.5\ngetMaxX\n");
  EXPECT_EQ(r.status, kScriptCompleted);
  // A scale outside 1 to 4 and a name of no known format are the snapshot's errors; the script goes on.
  EXPECT_EQ(r.out,
            "error 380: Invalid property value\nerror 380: Invalid property value\n"
            "error 380: Invalid property value\n0\n");
  EXPECT_EQ(r.diagnostics, "");
  // No d.png: 1.5 lies between 1 and 4 but is refused too, which is the third error.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"c.pdf", "c.png", "c.svg"}));
  const auto png = testing::readImageFile(folder.file("c.png"));
  ASSERT_TRUE(png);
  // 6495 / 15 = 433 and 4710 / 15 = 314, doubled by scale 2; the later try at scale 5 left this
  // file alone.
  EXPECT_EQ(png->width, 866);
  EXPECT_EQ(png->height, 628);
  EXPECT_EQ(testing::readFileBytes(folder.file("c.pdf"))[0], '%');
  EXPECT_EQ(testing::readFileBytes(folder.file("c.svg"))[0], '<');
}

TEST(SnapshotCommand, NeedsExactlyOneFileName) {
  // No name, a number in its place, a second name where the scale goes, and one argument too many.
  for (const std::string line : {"snapshot", "snapshot 3", "snapshot \"a.png\" \"b.png\"", "snapshot \"a.png\" 2 3"}) {
    const auto r = run("show\n" + line + "\n");
    EXPECT_EQ(r.status, kScriptMalformed) << line;
    EXPECT_EQ(r.diagnostics.rfind("snap.script:2: malformed line: snapshot takes one file name", 0), 0u)
        << r.diagnostics;
  }
}

}  // namespace
}  // namespace tessil::host
