// The chart subcommands run in-process: what they draw, print and save, and how they fail.
#include "host/commands/chart_command.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "host/commands/demo_database.h"
#include "host/commands/readings_sql.h"
#include "host/hosting/picture_elements.h"
#include "control/curvetta_control.h"
#include "painting/control_painter.h"
#include "platform/export/bmp_format.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil::host {
namespace {

// Each test runs a chart subcommand in-process over string streams and checks the status, output
// and error text it gave, which Run carries out of run(). Expected pictures come from a control
// driven directly with the same data, or from a second run of a command that should draw the same
// thing. Bitmaps are compared as file bytes, or as decoded pixels, and whole-control snapshots as
// decoded pixels. Tests that change the environment, the working folder or a mount put it back
// themselves, because the process is shared with the tests that follow.
struct Run {
  int status;
  std::string out;
  std::string err;
};

// The component library of this build, which run() hands to the commands. DirectControl does not
// use it, so a comparison with DirectControl also sets the library's drawing against the control
// linked into the test.
const std::string kLibrary = std::string(TESSIL_BINARY_DIR) + "/lib/libtessil.so";

// Calls the subcommand function itself, so the arguments start after the subcommand's name. The
// streams are local: a call sees only the input given here, empty by default, and its text is
// copied out before they go.
Run run(Subcommand command, const std::vector<std::string>& arguments, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = command(arguments, {in, out, err}, kLibrary);
  return {status, out.str(), err.str()};
}

// Formats numbers with the stream's default six significant digits. The expected values must
// therefore stay within six digits: 199999 prints whole, while 1000000 would print as 1e+06. The
// order of the arguments is that of the printed lines, each maximum before its minimum.
std::string extents(double maxX, double minX, double maxY, double minY) {
  std::ostringstream text;
  text << "maxX=" << maxX << "\nminX=" << minX << "\nmaxY=" << maxY << "\nminY=" << minY << '\n';
  return text.str();
}

// What a command printed before its "wrote" lines: the four extents.
std::string printedExtents(const std::string& out) { return out.substr(0, out.find("wrote ")); }

// The temporary stream closes at the end of the statement, so the text is on disk before a command
// opens the file. Binary mode keeps the line ends as given.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A control driven directly, without the component library: what the command should draw.
struct DirectControl {
  control::Curvetta control;
  DirectControl() {
    // Twips, at 15 to the pixel: 433 x 314 pixels, the size the command draws at when no --size is
    // given. Another size here would make the comparisons with default-sized pictures fail.
    control.resize(6495, 4710);
    control.show();
  }
  // Draws one table in the control's own layout. ys must be at least as long as xs, since the
  // length is taken from xs alone.
  void drawTable(const std::vector<double>& xs, const std::vector<double>& ys) {
    // The first subscript chooses x (1) or y (2), the second the point, and both count from 1. For
    // xs {0, 10, 20} and ys {0, 5, 2}, element (1, 3) is 20 and element (2, 3) is 2.
    platform::DoubleArray tabla({{1, 2}, {1, static_cast<int32_t>(xs.size())}});
    for (std::size_t i = 0; i < xs.size(); ++i) {
      tabla.at({1, static_cast<int32_t>(i + 1)}) = xs[i];
      tabla.at({2, static_cast<int32_t>(i + 1)}) = ys[i];
    }
    control.drawLinear(tabla, 1);
  }
  // Takes the same layout as drawTable but adds a named series, so several calls build up one
  // chart. Call it in the order the command is to draw the series, because the expected picture
  // depends on that order.
  void addSeries(const std::vector<double>& xs, const std::vector<double>& ys, const std::u16string& name) {
    platform::DoubleArray tabla({{1, 2}, {1, static_cast<int32_t>(xs.size())}});
    for (std::size_t i = 0; i < xs.size(); ++i) {
      tabla.at({1, static_cast<int32_t>(i + 1)}) = xs[i];
      tabla.at({2, static_cast<int32_t>(i + 1)}) = ys[i];
    }
    control.addSeries(tabla, name);
  }
};

// Returns -1 when the sizes differ, so a check against 0 fails for a picture of the wrong size as
// well as for wrong pixels. Comparing the sizes first also keeps the loops inside both pictures.
int differingPixels(const testing::DecodedImage& decoded, const platform::Bitmap& expected) {
  if (decoded.width != expected.width() || decoded.height != expected.height()) return -1;
  int differing = 0;
  for (int32_t y = 0; y < expected.height(); ++y)
    for (int32_t x = 0; x < expected.width(); ++x) differing += decoded.at(x, y) != expected.pixel(x, y);
  return differing;
}

// Every failure is one line on standard error.
void expectOneLine(const Run& r) {
  // Needed for the next check to mean anything: on an empty text find gives npos and size() - 1
  // wraps round to the same value, so an error without any message would pass.
  ASSERT_FALSE(r.err.empty());
  // The first line end must be the last character, which allows exactly one line and requires it
  // to be ended.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST(TableCommand, DrawsTheCsvAsDrawLinearDoesAndSavesBothPictures) {
  testing::TemporaryFolder folder;
  const std::string csv = folder.file("points.csv"), bmp = folder.file("graph.bmp"), png = folder.file("control.png");
  // The comment, the header and the blank line must all be skipped, leaving the three points that
  // are drawn directly below.
  writeFile(csv, "# three points\ntime,value\n\n0,0\n10,5\n20,2\n");
  const auto r = run(tableCommand, {csv, "-o", bmp, "--snapshot", png});
  EXPECT_EQ(r.status, kChartDrawn) << r.err;
  // The highest y is 5 and the control adds a headroom of 10 above it, which gives 15. The lowest
  // y and both x limits are the data's own. The files are named in the order bitmap, then
  // snapshot.
  EXPECT_EQ(r.out, extents(20, 0, 15, 0) + "wrote " + bmp + "\nwrote " + png + "\n");
  EXPECT_EQ(r.err, "");

  DirectControl direct;
  direct.drawTable({0, 10, 20}, {0, 5, 2});
  // The bitmap holds the plot surface alone, so it is compared with the control's surface encoded
  // by the same encoder. The snapshot below holds the whole control and is compared after
  // decoding.
  EXPECT_EQ(testing::readFileBytes(bmp), platform::encodeBmp(direct.control.grafico().image()));
  const auto snapshot = testing::readImageFile(png);
  // An assertion and not an expectation, because the next line dereferences the picture.
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(differingPixels(*snapshot, ControlPainter().paint(host::elementsOf(direct.control))), 0);
}

TEST(TableCommand, ReadsStandardInputAndTheColumnAsked) {
  // Columns count from 0, the x column, so --col 2 is b. Its values -3 and 4 give a minimum of -3
  // and a maximum of 4 + 10 = 14; column a would have given 210. The fields are separated by
  // semicolons here, with no option to say so.
  const auto r = run(tableCommand, {"-", "--col", "2"}, "x;a;b\n1;100;-3\n2;200;4\n");
  EXPECT_EQ(r.status, kChartDrawn) << r.err;
  EXPECT_EQ(r.out, extents(2, 1, 14, -3));
}

TEST(TableCommand, SetsTheAppearanceThroughTheMembers) {
  testing::TemporaryFolder folder;
  const std::string png = folder.file("c.png");
  const auto r =
      run(tableCommand,
          {"-",   "--title",   "Título",  "--graph-back", "navy", "--graph-fore",     "yellow", "--title-color",
           "red", "--x-color", "#00FF00", "--y-color",    "blue", "--axes-font-size", "10",     "--title-font-size",
           "12",  "--size",    "500x300", "--snapshot",   png},
          "0,1\n1,3\n");
  ASSERT_EQ(r.status, kChartDrawn) << r.err;

  // A control of its own and not a DirectControl, which fixes the default size. At 15 twips to the
  // pixel, 500 x 300 pixels are 7500 x 4500 twips.
  control::Curvetta direct;
  direct.resize(7500, 4500);
  direct.show();
  direct.setTitle(u"Título");
  // The control's colours hold red in the lowest byte, the reverse of the #RRGGBB text the command
  // takes. So red is 0x0000FF, navy 0x800000, yellow 0x00FFFF and blue 0xFF0000.
  direct.setTitleForecolor(0x0000FF);
  direct.setTitleFontSize(12);
  direct.setGraphBackColor(0x800000);
  direct.setGraphForeColor(0x00FFFF);
  direct.setXAxeColor(0x00FF00);
  direct.setYAxeColor(0xFF0000);
  direct.setAxesFontSize(10);
  // The points (0, 1) and (1, 3). Element (1, 1), the first x, is not set, so the comparison
  // relies on a new array holding zeros.
  platform::DoubleArray tabla({{1, 2}, {1, 2}});
  tabla.at({1, 2}) = 1;
  tabla.at({2, 1}) = 1;
  tabla.at({2, 2}) = 3;
  direct.drawLinear(tabla, 1);
  const auto snapshot = testing::readImageFile(png);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(differingPixels(*snapshot, ControlPainter().paint(host::elementsOf(direct))), 0);
}

TEST(TableCommand, ReportsWhatItCannotReadAsOneLine) {
  testing::TemporaryFolder folder;
  struct Case {
    std::string input;
    std::vector<std::string> arguments;
    int status;
    // The whole text, program prefix and line end included. In a position such as -:3:2 the
    // numbers are the line and the field, both counted from 1, whereas the columns named in "no
    // column 1" count from 0 as --col does.
    std::string err;
  } cases[] = {
      {"x,y\n1,2\n3,abc\n", {"-"}, kChartFailed, "curvetta table: -:3:2: not a number: 'abc'\n"},
      {"1,2\n3\n", {"-"}, kChartFailed, "curvetta table: -:2: no column 1 (the row has only column 0)\n"},
      {"# only a comment\n", {"-"}, kChartFailed, "curvetta table: -: no rows of numbers\n"},
      {"1,\"2\n", {"-"}, kChartFailed, "curvetta table: -:1: unterminated quoted field\n"},
      {"",
       {folder.file("missing.csv")},
       kChartFailed,
       "curvetta table: cannot open " + folder.file("missing.csv") + ": No such file or directory\n"},
      // The control's own errors: one point divides by zero, as does a single x.
      {"5,1\n", {"-"}, kChartFailed, "curvetta table: error 11: Division by zero\n"},
      {"1,1\n1,2\n", {"-"}, kChartFailed, "curvetta table: error 11: Division by zero\n"},
      {"1,2\n2,3\n",
       {"-", "-o", folder.file("no/such/folder/g.bmp")},
       kChartFailed,
       "curvetta table: error 76: Path not found: " + folder.file("no/such/folder/g.bmp") + "\n"},
      {"1,2\n2,3\n",
       {"-", "-o", folder.path().string()},
       kChartFailed,
       "curvetta table: error 75: Path/File access error: " + folder.path().string() + "\n"},
      {"",
       {folder.path().string()},
       kChartFailed,
       "curvetta table: cannot open " + folder.path().string() + ": Is a directory\n"},
      {"",
       {},
       kChartMisused,
       "curvetta table: a CSV file (or - for standard input) is needed (see curvetta table --help)\n"},
      {"", {"a.csv", "b.csv"}, kChartMisused, "curvetta table: one CSV file at a time (see curvetta table --help)\n"},
      {"", {"-", "--from", "1"}, kChartMisused, "curvetta table: unknown option --from (see curvetta table --help)\n"},
      {"",
       {"-", "--col", "0"},
       kChartMisused,
       "curvetta table: --col counts from 0, the x column: the y column is 1 or more (see curvetta table --help)\n"},
      {"",
       {"-", "--size", "0x3"},
       kChartMisused,
       "curvetta table: --size takes WxH in pixels or WxHtw in twips, such as 433x314 or 6495x4710tw, not '0x3' "
       "(see curvetta table --help)\n"},
      {"",
       {"-", "--close-after-ms", "10"},
       kChartMisused,
       "curvetta table: --close-after-ms goes with --show (see curvetta table --help)\n"},
  };
  for (const auto& c : cases) {
    // The input is supplied in each case, including those refused for their arguments or that name
    // a file, where it plays no part in the result.
    const auto r = run(tableCommand, c.arguments, c.input);
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
    expectOneLine(r);
  }
}

TEST(TableCommand, SnapshotsTakeTheFormatOfTheirNameOrTheOneAskedAndAScale) {
  testing::TemporaryFolder folder;
  writeFile(folder.file("points.csv"), "x,y\n0,1\n1,3\n2,2\n");
  struct Case {
    // These come after the CSV's name. The cases cover the three ways a format is settled: by
    // extension, by extension in capitals, and by --snapshot-format for a name whose extension
    // says nothing.
    std::vector<std::string> options;
    std::string file;
    std::string start;  // the format's signature
  } cases[] = {
      {{"--snapshot", folder.file("c.svg"), "--scale", "2"}, "c.svg", "<?xml"},
      {{"--snapshot", folder.file("c.PDF")}, "c.PDF", "%PDF-"},
      {{"--snapshot", folder.file("c.picture"), "--snapshot-format", "png"}, "c.picture", "\x89PNG"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{folder.file("points.csv")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto r = run(tableCommand, arguments);
    ASSERT_EQ(r.status, kChartDrawn) << r.err;
    // Searched for within the output, since the extents come first and are not what this test is
    // about.
    EXPECT_NE(r.out.find("wrote " + folder.file(c.file) + "\n"), std::string::npos) << r.out;
    const auto bytes = testing::readFileBytes(folder.file(c.file));
    // The smaller of the two lengths is taken so that a file shorter than the signature fails the
    // comparison instead of being read past its end.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::min(bytes.size(), c.start.size())), c.start) << c.file;
  }
  const auto r = run(tableCommand, {folder.file("points.csv"), "--snapshot", folder.file("big.png"), "--scale", "3"});
  ASSERT_EQ(r.status, kChartDrawn) << r.err;
  const auto big = testing::readImageFile(folder.file("big.png"));
  ASSERT_TRUE(big);
  // The default 433 x 314 pixels, times 3 on each side: 1299 x 942. The scale multiplies the
  // pixels of the picture, not the size of the control in twips.
  EXPECT_EQ(big->width, 3 * 433);
  EXPECT_EQ(big->height, 3 * 314);
}

TEST(TableCommand, BadSnapshotRequestsAreOneLineAndLeaveNoFile) {
  testing::TemporaryFolder folder;
  const std::string csv = folder.file("points.csv");
  writeFile(csv, "x,y\n0,1\n1,3\n2,2\n");
  const std::string png = folder.file("c.png");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Also printed as the label when the status is wrong. The cases take 5 and 0, the nearest
    // whole numbers outside the range of 1 to 4, and 1.5, which lies inside it but is not whole.
    std::string err;
  } cases[] = {
      {{csv, "--snapshot", png, "--scale", "5"},
       kChartMisused,
       "curvetta table: --scale takes a whole number from 1 to 4, not '5' (see curvetta table --help)\n"},
      {{csv, "--snapshot", png, "--scale", "0"},
       kChartMisused,
       "curvetta table: --scale takes a whole number from 1 to 4, not '0' (see curvetta table --help)\n"},
      {{csv, "--snapshot", png, "--scale", "1.5"},
       kChartMisused,
       "curvetta table: --scale takes a whole number from 1 to 4, not '1.5' (see curvetta table --help)\n"},
      {{csv, "--scale", "2"},
       kChartMisused,
       "curvetta table: --scale goes with --snapshot (see curvetta table --help)\n"},
      {{csv, "--snapshot", folder.file("c.gif")},
       kChartMisused,
       "curvetta table: cannot tell the format of '" + folder.file("c.gif") +
           "': name a .png, .svg or .pdf file, or give --snapshot-format (see curvetta table --help)\n"},
      {{csv, "--snapshot", png, "--snapshot-format", "jpeg"},
       kChartMisused,
       "curvetta table: --snapshot-format takes png, svg or pdf, not 'jpeg' (see curvetta table --help)\n"},
      {{csv, "--snapshot", folder.file("missing/c.svg")},
       kChartFailed,
       "curvetta table: error 76: Path not found: " + folder.file("missing/c.svg") + "\n"},
      {{csv, "--snapshot", folder.path().string() + "/", "--snapshot-format", "pdf"},
       kChartFailed,
       "curvetta table: error 52: Bad file name or number: " + folder.path().string() + "/\n"},
      // 20000 pixels a side make a picture; three times that does not.
      {{csv, "--size", "20000x300", "--snapshot", png, "--scale", "3"},
       kChartFailed,
       "curvetta table: error 7: Out of memory\n"},
  };
  for (const auto& c : cases) {
    const auto r = run(tableCommand, c.arguments);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
    expectOneLine(r);
  }
  // Checked once after all the cases, so whatever one of them left behind shows up here, be it a
  // picture, part of one or a temporary file. Only the CSV written above may be in the folder.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"points.csv"});
}

TEST(TableCommand, DrawsTheLargestTableTheControlTakesAndRefusesOneMore) {
  std::string csv;
  // Exactly 32,767 rows, x from 0 to 32766 and y cycling through 0 to 49, so the extents end at
  // 32766 and 49 + 10 = 59.
  for (int i = 0; i < 32767; ++i) csv += std::to_string(i) + "," + std::to_string(i % 50) + "\n";
  EXPECT_EQ(run(tableCommand, {"-"}, csv).out, extents(32766, 0, 59, 0));
  // The same table with one row added, so that the only difference between the two runs is the
  // 32,768th point.
  const auto over = run(tableCommand, {"-"}, csv + "32767,1\n");
  EXPECT_EQ(over.status, kChartFailed);
  // Refused by the reader at the first point too many, before any control is made.
  EXPECT_EQ(over.err,
            "curvetta table: error 6: Overflow\n"
            "curvetta table: - has more than 32,767 points, the most the control draws (line 32768 is point 32,768); "
            "--reduce draws it reduced to what the plot shows\n");
  // No extents may be printed for a table that was refused.
  EXPECT_EQ(over.out, "");
}

TEST(TableCommand, ReduceDrawsTheSameBitmapFromAFileOrAPipeAndTablesOfAnySize) {
  testing::TemporaryFolder folder;
  std::string csv = "t,v\n";
  // As many rows as can be drawn without --reduce, so that there is a full drawing to compare
  // with. The remainder is taken on whole numbers before the division by 10.0, so y jumps about
  // between 0 and 99.9. The largest product, 32766 * 7919, is about 259 million and fits an int.
  for (int i = 0; i < 32767; ++i) csv += std::to_string(i * 3) + "," + std::to_string((i * 7919) % 1000 / 10.0) + "\n";
  const std::string file = folder.file("points.csv");
  writeFile(file, csv);
  const std::string whole = folder.file("whole.bmp"), fromFile = folder.file("file.bmp"),
                    fromPipe = folder.file("pipe.bmp");
  const auto expected = run(tableCommand, {file, "-o", whole});
  ASSERT_EQ(expected.status, kChartDrawn) << expected.err;
  // Only the extents are compared, because the "wrote" lines name different files.
  EXPECT_EQ(printedExtents(run(tableCommand, {file, "--reduce", "-o", fromFile}).out), printedExtents(expected.out));
  // The column is asked for by its header here, so the name has to be found in a table that
  // arrives through a pipe.
  EXPECT_EQ(printedExtents(run(tableCommand, {"-", "--reduce", "-o", fromPipe, "--col", "v"}, csv).out),
            printedExtents(expected.out));
  // The comparison is made inside EXPECT_TRUE so that a failure does not print two whole bitmaps.
  EXPECT_TRUE(testing::readFileBytes(fromFile) == testing::readFileBytes(whole));
  EXPECT_TRUE(testing::readFileBytes(fromPipe) == testing::readFileBytes(whole));

  std::string large;
  // Far more rows than the control takes, so only a reduced drawing is possible. There is no full
  // drawing to compare with, and the extents are checked instead: they must still be those of all
  // 200,000 rows.
  for (int i = 0; i < 200000; ++i) large += std::to_string(i) + "," + std::to_string(i % 50) + "\n";
  const auto reduced = run(tableCommand, {"-", "--reduce"}, large);
  EXPECT_EQ(reduced.status, kChartDrawn) << reduced.err;
  EXPECT_EQ(reduced.out, extents(199999, 0, 59, 0));
  // A bad field is reported as without --reduce.
  const auto bad = run(tableCommand, {"-", "--reduce"}, "0,1\n1,x\n");
  EXPECT_EQ(bad.err, "curvetta table: -:2:2: not a number: 'x'\n");
}

// The whole control is painted from what the plot surface recorded; a reduced table records
// fewer segments, and its picture must still be the same, pixel for pixel.
// --reduce keeps standard input in $TMPDIR: a folder that is not there is named in the error,
// and a file system too small for the table is error 61 and keeps nothing of it.
TEST(TableCommand, ReduceKeepsStandardInputInTmpdirAndAFullDiskIsErrorSixtyOneLeavingNothing) {
  testing::TemporaryFolder folder;
  const std::string small = folder.file("small");
  std::filesystem::create_directory(small);
  // A file system of 64 KiB of its own: the tests' own /tmp would take the table whole.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  // Made only once the mount has succeeded, and declared after the folder, so it is destroyed
  // first and the temporary folder is no longer a mount point when it is removed. MNT_DETACH takes
  // the mount away even if something still has a file open in it.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  // Sets TMPDIR for the length of a scope. The environment belongs to the whole process, so the
  // old state has to come back whichever way the scope is left.
  struct TmpdirSetting {
    std::optional<std::string> before;
    explicit TmpdirSetting(const std::string& folder) {
      // Copied into a string at once, because the pointer getenv gives may not outlast the setenv
      // that follows.
      if (const char* value = std::getenv("TMPDIR")) before = value;
      ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // A variable that was not set before is removed and not set to an empty string, which a reader
    // of the environment could tell apart.
    ~TmpdirSetting() {
      if (before)
        ::setenv("TMPDIR", before->c_str(), 1);
      else
        ::unsetenv("TMPDIR");
    }
  };
  // The word struct is required, since statvfs is also the name of the function called on the next
  // line. This holds the free blocks before any run, for the comparison at the end.
  struct statvfs empty {};
  ASSERT_EQ(::statvfs(small.c_str(), &empty), 0);
  std::string large;
  // At least 200,000 bytes, more than three times the 65,536 the small file system holds, so
  // keeping the input there must fail partway.
  for (int i = 0; large.size() < 200000; ++i) large += std::to_string(i) + "," + std::to_string(i % 7) + "\n";
  const std::string note = " (keeping standard input for --reduce)\n";
  {
    const TmpdirSetting setting(small);
    const auto full = run(tableCommand, {"-", "--reduce"}, large);
    EXPECT_EQ(full.status, kChartFailed);
    EXPECT_EQ(full.out, "");
    EXPECT_EQ(full.err, "curvetta table: error 61: Disk full: " + small + note);
    // A small table right after the failure, on the same file system: it can be kept only if the
    // failed run gave its space back.
    const auto fits = run(tableCommand, {"-", "--reduce"}, "0,1\n1,3\n2,9\n");
    EXPECT_EQ(fits.status, kChartDrawn) << fits.err;
  }
  struct statvfs after {};
  ASSERT_EQ(::statvfs(small.c_str(), &after), 0);
  // An empty folder alone does not prove the space is free, because a file that was unlinked but
  // is still open has no name and yet holds its blocks. The count of free blocks below covers that
  // case.
  EXPECT_TRUE(std::filesystem::is_empty(small));
  EXPECT_EQ(after.f_bfree, empty.f_bfree) << "a spool still holds blocks";
  {
    // The folder is named but not made. The message must give the folder itself, not the name of
    // some file inside it.
    const TmpdirSetting setting(folder.file("missing"));
    const auto missing = run(tableCommand, {"-", "--reduce"}, "0,1\n1,3\n");
    EXPECT_EQ(missing.err, "curvetta table: error 76: Path not found: " + folder.file("missing") + note);
  }
}

TEST(TableCommand, ReduceSnapshotsTheSameWholeControlForEveryShape) {
  struct Shape {
    const char* name;
    int rows;
    // Gives the text of row i without its line end, which the loop adds.
    std::function<std::string(int)> row;
  };
  // No shape has more than 32,767 rows, because each is also drawn without --reduce. Among them
  // are x running backwards, seven rows to each x with one y of 1000 among values of 0 to 2, x in
  // no order, and a flat line. The unsorted x multiplies as unsigned, where wrapping round is well
  // defined.
  const std::vector<Shape> shapes = {
      {"sine with a ripple", 30001,
       [](int i) {
         return std::to_string(i) + "," + std::to_string(100 * std::sin(i / 900.0) + 3 * std::sin(i / 7.0));
       }},
      {"noise", 32767, [](int i) { return std::to_string(i) + "," + std::to_string((i * 7919) % 1000 / 10.0); }},
      {"reversed", 20000, [](int i) { return std::to_string(20000 - i) + "," + std::to_string(std::sin(i / 300.0)); }},
      {"duplicate x and a spike", 20000,
       [](int i) { return std::to_string(i / 7) + "," + std::to_string(i == 9000 ? 1000 : i % 3); }},
      {"unsorted", 5000,
       [](int i) { return std::to_string((i * 2654435761u) % 100000 / 1000.0) + "," + std::to_string(i % 17); }},
      {"all y equal", 10000, [](int i) { return std::to_string(i) + ",4"; }},
      {"few points", 5, [](int i) { return std::to_string(i) + "," + std::to_string(i * i % 3); }},
  };
  testing::TemporaryFolder folder;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::string csv;
    for (int i = 0; i < shape.rows; ++i) csv += shape.row(i) + "\n";
    // The same two names serve all the shapes and are overwritten on each pass. That is why both
    // runs are asserted: after a failed run the pictures of the previous shape would be compared.
    const std::string whole = folder.file("whole.png"), reduced = folder.file("reduced.png");
    ASSERT_EQ(run(tableCommand, {"-", "--snapshot", whole}, csv).status, kChartDrawn);
    ASSERT_EQ(run(tableCommand, {"-", "--reduce", "--snapshot", reduced}, csv).status, kChartDrawn);
    const auto wholePicture = testing::readImageFile(whole), reducedPicture = testing::readImageFile(reduced);
    ASSERT_TRUE(wholePicture && reducedPicture);
    // The sizes are compared as well as the pixels, since two pictures of different shape can hold
    // the same number of pixels.
    EXPECT_EQ(reducedPicture->width, wholePicture->width);
    EXPECT_EQ(reducedPicture->height, wholePicture->height);
    EXPECT_TRUE(reducedPicture->pixels == wholePicture->pixels);
  }
}

TEST(TableCommand, RefusesPicturesItCouldNotWriteWholeBeforeWritingAny) {
  testing::TemporaryFolder folder;
  const std::string bmp = folder.file("g.bmp");
  const std::string graph = folder.file("graph");
  struct Case {
    std::vector<std::string> arguments;
    // Only the part that differs between cases; the program's prefix and the pointer to --help are
    // added in the check.
    std::string err;
  } cases[] = {
      // Sizes the layout leaves no plot surface in.
      {{"--size", "1x1tw", "-o", bmp}, "--size 1x1tw leaves no room for the plot surface"},
      {{"--size", "2x2tw", "-o", bmp}, "--size 2x2tw leaves no room for the plot surface"},
      // One file asked for twice would keep only the second picture.
      {{"-o", graph, "--snapshot", graph, "--snapshot-format", "png"},
       "-o and --snapshot name the same file, " + graph + ": give each picture its own"},
      {{"-o", folder.file("./graph"), "--snapshot", graph, "--snapshot-format", "png"},
       "-o and --snapshot name the same file, " + graph + ": give each picture its own"},
      {{"-o", "-", "--snapshot", "-"}, "-o and --snapshot name the same file, -: give each picture its own"},
  };
  // Not const, because the loop adds the operand for standard input to each case's own arguments.
  for (auto& c : cases) {
    c.arguments.push_back("-");
    const auto r = run(tableCommand, c.arguments, "0,1\n1,3\n");
    EXPECT_EQ(r.status, kChartMisused);
    EXPECT_EQ(r.err, "curvetta table: " + c.err + " (see curvetta table --help)\n");
    EXPECT_EQ(r.out, "");
    // The folder must still be empty: the refusal comes before either picture is written, so not
    // even the first one is left. The two paths to one file, with and without "./", must be
    // recognised as the same.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});
  }
  // A path with control characters is written as given and printed escaped.
  const std::string odd = folder.file("a\nb\x1b.bmp");
  const auto r = run(tableCommand, {"-", "-o", odd}, "0,1\n1,3\n");
  EXPECT_EQ(r.status, kChartDrawn) << r.err;
  EXPECT_TRUE(r.out.ends_with("wrote " + folder.file("a\\nb\\x1b.bmp") + "\n")) << r.out;
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"a\nb\x1b.bmp"});
}

TEST(PolynomialCommand, DrawsTheSampledPolynomialAndLeavesTheExtents) {
  testing::TemporaryFolder folder;
  const std::string bmp = folder.file("p.bmp");
  const auto r = run(polynomialCommand, {"--coef", "1,0,1", "--from", "0", "--to", "2", "--step", "0.5", "-o", bmp});
  EXPECT_EQ(r.status, kChartDrawn) << r.err;
  // A polynomial leaves the four extents at zero, and the command prints them as they are. They do
  // not describe the curve.
  EXPECT_EQ(r.out, extents(0, 0, 0, 0) + "wrote " + bmp + "\n");

  DirectControl direct;
  // Coefficients run along the first subscript with a single column, unlike a table, where the
  // first subscript chooses x or y. Element (2, 1) is not set and stands for the 0 in 1,0,1, so
  // this too relies on a new array holding zeros.
  platform::DoubleArray coef({{1, 3}, {1, 1}});
  coef.at({1, 1}) = 1;
  coef.at({3, 1}) = 1;
  direct.control.drawPolynomial(coef, 0, 2, 0.5, 2);
  EXPECT_EQ(testing::readFileBytes(bmp), platform::encodeBmp(direct.control.grafico().image()));
}

TEST(PolynomialCommand, ArgumentErrorsAreUsageErrorsAndTheControlsAreItsOwn) {
  // Two kinds of refusal stand side by side. Arguments the command cannot read are misuse: an
  // empty number between or after commas, nan, or 1e999, which is beyond a double. Numbers that
  // read well but cannot be drawn pass through to the control and come back as its numbered
  // errors.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"--coef", "1,0,1", "--from", "0", "--to", "2"},
       kChartMisused,
       "--coef, --from, --to and --step are all needed"},
      {{"--coef", "1,,1", "--from", "0", "--to", "2", "--step", "1"},
       kChartMisused,
       "--coef takes numbers such as 2, -0.5 or 1e3, not ''"},
      {{"--coef", "1,0,", "--from", "0", "--to", "2", "--step", "1"},
       kChartMisused,
       "--coef takes numbers such as 2, -0.5 or 1e3, not ''"},
      {{"--coef", "1", "--from", "nan", "--to", "2", "--step", "1"},
       kChartMisused,
       "--from takes numbers such as 2, -0.5 or 1e3, not 'nan'"},
      {{"--coef", "1", "--from", "0", "--to", "1e999", "--step", "1"},
       kChartMisused,
       "--to takes numbers such as 2, -0.5 or 1e3, not '1e999'"},
      {{"--coef", "1", "--from", "0", "--to", "2", "--step"}, kChartMisused, "--step needs a value"},
      {{"--coef", "1", "--from", "0", "--to", "2", "--step", "1", "--degree", "3"},
       kChartMisused,
       "unknown option --degree"},
      {{"3", "--coef", "1"}, kChartMisused, "unexpected argument '3'"},
      // The control's own refusals: no step, an empty interval, one point.
      {{"--coef", "1", "--from", "0", "--to", "2", "--step", "0"}, kChartFailed, "error 6: Overflow"},
      {{"--coef", "1", "--from", "1", "--to", "0", "--step", "0.5"}, kChartFailed, "error 9: Subscript out of range"},
      {{"--coef", "1,1", "--from", "2", "--to", "2", "--step", "1"}, kChartFailed, "error 11: Division by zero"},
  };
  for (const auto& c : cases) {
    const auto r = run(polynomialCommand, c.arguments);
    EXPECT_EQ(r.status, c.status) << c.err;
    // Only misuse points to --help. Adding the hint by status also checks that a control's error
    // comes without it.
    const std::string hint = c.status == kChartMisused ? " (see curvetta polynomial --help)" : "";
    EXPECT_EQ(r.err, "curvetta polynomial: " + c.err + hint + "\n");
  }
  // Negative numbers are values, not options.
  const auto negative = run(polynomialCommand, {"--coef", "-1,+2", "--from", "-1", "--to", "1", "--step", "0.25"});
  EXPECT_EQ(negative.status, kChartDrawn) << negative.err;
}

TEST(QueryCommand, NamesTheLimitOfPointsWhenTheQueryHasMore) {
  testing::TemporaryFolder folder;
  const std::string db = folder.file("points.sqlite");
  // One record more than a draw reads, so the same table serves for the refusal and, with LIMIT
  // 32767, for the largest query that is drawn.
  testing::writeSqlitePoints(db, 32768);
  const auto over = run(queryCommand, {"--sqlite", db, "--sql", "SELECT x, y FROM points"});
  EXPECT_EQ(over.status, kChartFailed);
  EXPECT_EQ(over.err,
            "curvetta query: error 6: Overflow: the query gives more than 32,767 records, the most a draw reads\n"
            "curvetta query: the control draws at most 32,767 records; --reduce draws more, reduced to what the plot "
            "shows\n");
  // An overflow of the values themselves is no matter of the limit.
  const auto huge =
      run(queryCommand, {"--sqlite", db, "--sql", "SELECT x, 1e308 * (1 - 2 * (x % 2)) FROM points LIMIT 5"});
  // Compared whole, so the advice about --reduce must be absent: error 6 alone is not enough to
  // bring it out, only the excess of records is.
  EXPECT_EQ(huge.err, "curvetta query: error 6: Overflow\n");
  // The last number allowed. Together with the first run it fixes the limit from both sides.
  const auto atLimit = run(queryCommand, {"--sqlite", db, "--sql", "SELECT x, y FROM points LIMIT 32767"});
  EXPECT_EQ(atLimit.status, kChartDrawn) << atLimit.err;
}

TEST(QueryCommand, DrawsAColumnOfAnSqliteQuery) {
  testing::TemporaryFolder folder;
  const std::string db = folder.file("points.sqlite");
  testing::writeSqlitePoints(db, 100);
  const auto r = run(queryCommand, {"--sqlite", db, "--sql", "SELECT x, y FROM points ORDER BY x"});
  EXPECT_EQ(r.status, kChartDrawn) << r.err;
  // x is the first field divided by 1000; y (i % 97) tops at 96, plus the headroom of 10.
  EXPECT_EQ(r.out, extents(99, 0, 106, 0));
  // The condition keeps x below 50000, that is the first 50 records, so y reaches 49 and the
  // maximum is 59. Column 2 is the plain y; column 1, its double, would have given 98 + 10 = 108.
  // The options are also given in the other order.
  const auto other =
      run(queryCommand, {"--sql", "SELECT x, y * 2, y FROM points WHERE x < 50000", "--sqlite", db, "--col", "2"});
  EXPECT_EQ(other.out, extents(49, 0, 59, 0));
}

// --reduce with --view reads the view alone, reduced for it by the database: the bitmap of
// every row drawn in x order through the same view, on SQLite and on the test server.
TEST(QueryCommand, ReduceWithAViewDrawsTheBitmapOfEveryRowOfTheViewInXOrder) {
  testing::TemporaryFolder folder;
  const std::string db = folder.file("shuffled.sqlite");
  // 20000 rows in no order, x in thousandths, runs of equal x.
  const std::string rows =
      "WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < 20000) "
      "INSERT INTO t SELECT (i * 7919) % 20000 / 3 * 150, ((i * 104729) % 2000) / 10.0 - 100 FROM g";
  // In the x of this table, 7919 shares no factor with 20000, so i * 7919 % 20000 takes each value
  // from 0 to 19999 once, in scattered order. Whole-number division by 3 and then * 150 gives runs
  // of up to three equal x, from 0 to 999900, which are 0 to 999.9 once divided by 1000. The y
  // values run from -100 to 99.9.
  testing::runSqliteScript(db, "CREATE TABLE t (x INTEGER, y REAL); CREATE INDEX t_x ON t (x); " + rows);
  struct Source {
    std::vector<std::string> arguments;
    std::string table;
  };
  // SQLite is tested in any case; the server joins the list only where one is available, so the
  // test still checks something without it.
  std::vector<Source> sources{{{"--sqlite", db}, "t"}};
  // Declared outside the if so that the session, and with it the table in its schema, lasts until
  // both loops are done.
  std::optional<testing::PostgresSession> session;
  if (const auto server = testing::testServer()) {
    session.emplace(*server);
    session->run(
        "CREATE TABLE t (x bigint, y double precision); INSERT INTO t SELECT (i * 7919) % 20000 / 3 * 150, "
        "((i * 104729) % 2000) / 10.0 - 100 FROM generate_series(0, 19999) AS g(i)");
    // The table is named with its schema, because the command is given only the connection string
    // and does not share the session's settings.
    sources.push_back({{"--postgresql", *server}, session->schema() + ".t"});
  }
  // A narrow slice, a view wider than the data in y, one that begins just before the last x of
  // 999.9 and runs past it, and one that gives x alone.
  const std::vector<std::string> views = {"100,130,-60,60", "-50,400,-150,150", "999,1100,0,1", "100,130"};
  for (const Source& source : sources) {
    for (const std::string& view : views) {
      SCOPED_TRACE(source.arguments[0] + " --view " + view);
      const std::string reducedBmp = folder.file("reduced.bmp"), everyBmp = folder.file("every.bmp");
      std::vector<std::string> reduced = source.arguments, every = source.arguments;
      // The reduced query has no ORDER BY: putting the rows in order is part of what --reduce has
      // to do here.
      for (const std::string& a : {std::string("--sql"), "SELECT x, y FROM " + source.table, std::string("--reduce"),
                                   std::string("--view"), view, std::string("-o"), reducedBmp})
        reduced.push_back(a);
      // The reference is drawn without --reduce, which 20,000 rows allow. Sorting by y as well as
      // x fixes the order within a run of equal x, which would otherwise be left to the database
      // and could change the lines drawn.
      for (const std::string& a : {std::string("--sql"), "SELECT x, y FROM " + source.table + " ORDER BY x, y",
                                   std::string("--view"), view, std::string("-o"), everyBmp})
        every.push_back(a);
      const auto everyRun = run(queryCommand, every);
      ASSERT_EQ(everyRun.status, kChartDrawn) << everyRun.err;
      const auto reducedRun = run(queryCommand, reduced);
      ASSERT_EQ(reducedRun.status, kChartDrawn) << reducedRun.err;
      const auto everyPicture = testing::readImageFile(everyBmp), reducedPicture = testing::readImageFile(reducedBmp);
      ASSERT_TRUE(everyPicture && reducedPicture);
      EXPECT_TRUE(reducedPicture->pixels == everyPicture->pixels);
    }
  }
  // The refusal of several fields stands with a view.
  const auto several = run(
      queryCommand, {"--sqlite", db, "--sql", "SELECT x, y, y FROM t", "--col", "1,2", "--reduce", "--view", "1,2"});
  EXPECT_EQ(several.status, kChartMisused);
}

// --reduce with --view and a NULL y in the view: with --gaps the line breaks where every
// row's draw breaks it; without, the draw is refused with error 94 as every row's is.
TEST(QueryCommand, ReduceWithAViewTakesANullYAsTheDrawOfEveryRow) {
  testing::TemporaryFolder folder;
  const std::string db = folder.file("gaps.sqlite");
  testing::runSqliteScript(
      db,
      "CREATE TABLE t (x INTEGER, y REAL); "
      "WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < 6000) "
      "INSERT INTO t SELECT i * 50, CASE WHEN i % 29 = 0 THEN NULL ELSE (i * 7919) % 97 END FROM g");
  const std::string reducedBmp = folder.file("reduced.bmp"), everyBmp = folder.file("every.bmp");
  // Rows lie 0.05 apart in x once divided by 1000, and each 29th has no y. The first view thus
  // begins at row 2000 and meets a NULL straight away: row 2001 is 29 * 69, at x = 100.05. The
  // second view takes in all the rows.
  for (const std::string view : {"100,130,-10,110", "-50,400,-10,110"}) {
    SCOPED_TRACE(view);
    // The reference needs --gaps as well, since the query reads the same missing values.
    const auto everyRun = run(queryCommand, {"--sqlite", db, "--sql", "SELECT x, y FROM t ORDER BY x, y", "--gaps",
                                             "--view", view, "-o", everyBmp});
    ASSERT_EQ(everyRun.status, kChartDrawn) << everyRun.err;
    const auto reducedRun = run(queryCommand, {"--sqlite", db, "--sql", "SELECT x, y FROM t", "--reduce", "--gaps",
                                               "--view", view, "-o", reducedBmp});
    ASSERT_EQ(reducedRun.status, kChartDrawn) << reducedRun.err;
    const auto everyPicture = testing::readImageFile(everyBmp), reducedPicture = testing::readImageFile(reducedBmp);
    ASSERT_TRUE(everyPicture && reducedPicture);
    EXPECT_TRUE(reducedPicture->pixels == everyPicture->pixels);

    // The same reduced query without --gaps. It must be refused although only a few of the rows in
    // the view lack a y, and the reduction must not drop those rows silently.
    const auto refused = run(
        queryCommand, {"--sqlite", db, "--sql", "SELECT x, y FROM t", "--reduce", "--view", view, "-o", reducedBmp});
    EXPECT_EQ(refused.status, kChartFailed);
    // With a start of 0, rfind can match only at the beginning, so this tests the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(refused.err.rfind("curvetta query: error 94: Invalid use of Null", 0), 0u) << refused.err;
  }
}

TEST(QueryCommand, ReduceDrawsTheSameBitmapAndQueriesBeyondTheControlsLimit) {
  testing::TemporaryFolder folder;
  const std::string db = folder.file("points.sqlite");
  testing::writeSqlitePoints(db, 40000);
  const std::string whole = folder.file("whole.bmp"), reduced = folder.file("reduced.bmp");
  // Here x is 1000 times the record's number, so the condition keeps records 0 to 32766, exactly
  // the 32,767 that can also be drawn without --reduce.
  const std::string fits = "SELECT x, y FROM points WHERE x < 32767000 ORDER BY x";
  const auto expected = run(queryCommand, {"--sqlite", db, "--sql", fits, "-o", whole});
  ASSERT_EQ(expected.status, kChartDrawn) << expected.err;
  EXPECT_EQ(printedExtents(run(queryCommand, {"--sqlite", db, "--sql", fits, "-o", reduced, "--reduce"}).out),
            printedExtents(expected.out));
  EXPECT_TRUE(testing::readFileBytes(reduced) == testing::readFileBytes(whole));
  // The snapshots are compared too, because the whole control is painted separately from the plot
  // surface: equal bitmaps do not by themselves mean equal snapshots.
  const std::string wholePng = folder.file("whole.png"), reducedPng = folder.file("reduced.png");
  ASSERT_EQ(run(queryCommand, {"--sqlite", db, "--sql", fits, "--snapshot", wholePng}).status, kChartDrawn);
  ASSERT_EQ(run(queryCommand, {"--sqlite", db, "--sql", fits, "--snapshot", reducedPng, "--reduce"}).status,
            kChartDrawn);
  const auto wholePicture = testing::readImageFile(wholePng), reducedPicture = testing::readImageFile(reducedPng);
  ASSERT_TRUE(wholePicture && reducedPicture);
  EXPECT_TRUE(reducedPicture->pixels == wholePicture->pixels);

  const std::string all = "SELECT x, y FROM points ORDER BY x";
  const auto over = run(queryCommand, {"--sqlite", db, "--sql", all});
  EXPECT_EQ(over.status, kChartFailed);
  EXPECT_EQ(over.err,
            "curvetta query: error 6: Overflow: the query gives more than 32,767 records, the most a draw reads\n"
            "curvetta query: the control draws at most 32,767 records; --reduce draws more, reduced to what the plot "
            "shows\n");
  // All 40,000 records, so x ends at 39999. y still tops at 96, giving 106, and the field is asked
  // for by name instead of by number.
  const auto drawn = run(queryCommand, {"--sqlite", db, "--sql", all, "--reduce", "--col", "y"});
  EXPECT_EQ(drawn.status, kChartDrawn) << drawn.err;
  EXPECT_EQ(drawn.out, extents(39999, 0, 106, 0));
}

// Each subcommand's own options take their value after '=' as the common ones do, and "--"
// makes every later argument an operand, a file named like an option among them.
TEST(ChartCommands, OwnOptionsTakeEqualsAndTwoDashesEndTheOptions) {
  testing::TemporaryFolder folder;
  writeFile(folder.file("-dash.csv"), "0,1\n1,3\n2,9\n");
  const std::string db = folder.file("points.sqlite");
  testing::writeSqlitePoints(db, 10);
  // The same query in the spelling with spaces serves as the expected output for the spelling with
  // '='.
  const std::string drawn = run(queryCommand, {"--sqlite", db, "--sql", "SELECT x, y FROM points"}).out;
  // The file is named from the folder it lies in, as a user names it: "-dash.csv".
  struct WorkingFolder {
    // Initialised before the constructor's body runs, so it holds the folder the process was in
    // before the change.
    std::filesystem::path before = std::filesystem::current_path();
    explicit WorkingFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    // The working folder belongs to the whole process. As this object is declared after the
    // temporary folder, it is destroyed first, and the process has left that folder by the time it
    // is removed.
    ~WorkingFolder() { std::filesystem::current_path(before); }
  } working(folder.path());
  const std::string dashCsv = "-dash.csv";
  struct Case {
    // Held per case, since the same rules must hold for three different commands.
    Subcommand command;
    std::vector<std::string> arguments;
    int status;
    std::string out;  // for a drawing
    std::string err;  // for a refusal
  } cases[] = {
      {tableCommand, {"--col=1", "--", dashCsv}, kChartDrawn, extents(2, 0, 19, 1), ""},
      {tableCommand, {"--reduce", "--", dashCsv}, kChartDrawn, extents(2, 0, 19, 1), ""},
      {tableCommand,
       {dashCsv},
       kChartMisused,
       "",
       "curvetta table: unknown option -dash.csv (see curvetta table --help)\n"},
      {tableCommand,
       {"--reduce=yes", "--", dashCsv},
       kChartMisused,
       "",
       "curvetta table: --reduce takes no value, not 'yes' (see curvetta table --help)\n"},
      {queryCommand, {"--sqlite=" + db, "--sql=SELECT x, y FROM points"}, kChartDrawn, drawn, ""},
      {queryCommand,
       {"--sqlite", db, "--sql", "SELECT x, y FROM points", "--", "extra"},
       kChartMisused,
       "",
       "curvetta query: unexpected argument 'extra' (see curvetta query --help)\n"},
      {polynomialCommand, {"--coef=1,0,1", "--from=0", "--to=2", "--step=0.5"}, kChartDrawn, extents(0, 0, 0, 0), ""},
      {polynomialCommand,
       {"--coef=1,0,1", "--from=0", "--to=2", "--step=0.5", "--", "--title"},
       kChartMisused,
       "",
       "curvetta polynomial: unexpected argument '--title' (see curvetta polynomial --help)\n"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.command, c.arguments);
    // The arguments as text, to label the checks: several cases share a command and a status, so
    // those would not tell them apart.
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.err, c.err) << what;
  }
}

// Several fields are one series each, named by the field however --col spelled it, and
// every field drawn is read (a record keeps only the fields drawn).
TEST(QueryCommand, SeveralFieldsDrawOneSeriesEachNamedByTheField) {
  testing::TemporaryFolder folder;
  const std::string db = folder.file("readings.sqlite");
  // The first field is in milliseconds and is divided by 1000, hence the x values 0 to 3 below. No
  // case asks for field c, which lies between nothing that is drawn and the end of the record.
  testing::runSqliteScript(db,
                           "CREATE TABLE r (ms, a, b, c);"
                           "INSERT INTO r VALUES (0, 1, 9, 0), (1000, 4, 7, 0), (2000, 2, 8, 0), (3000, 6, 3, 0);");
  const std::vector<double> xs{0, 1, 2, 3};
  const std::map<std::u16string, std::vector<double>> ys{{u"a", {1, 4, 2, 6}}, {u"b", {9, 7, 8, 3}}};
  const struct Case {
    std::string col;
    // The series expected, in the order they are drawn and under the fields' own names. "A,2" must
    // give a and b although it is spelled with a capital and a number, and "a,b,a" draws a twice.
    std::vector<std::u16string> drawn;
  } cases[] = {
      {"a,b", {u"a", u"b"}}, {"1,2", {u"a", u"b"}},         {"A,2", {u"a", u"b"}},
      {"b,1", {u"b", u"a"}}, {"a,b,a", {u"a", u"b", u"a"}},
  };
  for (const Case& c : cases) {
    const std::string bmp = folder.file("graph.bmp"), png = folder.file("control.png");
    const auto r = run(queryCommand, {"--sqlite", db, "--sql", "SELECT ms, a, b, c FROM r", "--col", c.col, "--legend",
                                      "-o", bmp, "--snapshot", png});
    ASSERT_EQ(r.status, kChartDrawn) << c.col << ": " << r.err;
    // The extents cover all the series together: 9 + 10 = 19 comes from b and the minimum of 1
    // from a. Each case draws both fields, so one expectation serves for all.
    EXPECT_EQ(printedExtents(r.out), extents(3, 0, 19, 1)) << c.col;
    // A new control for each case, so that no series of the case before remains. The series are
    // added in the order of the case, on which their colours and legend depend.
    DirectControl direct;
    direct.control.setShowLegend(1);
    for (const std::u16string& name : c.drawn) direct.addSeries(xs, ys.at(name), name);
    EXPECT_EQ(testing::readFileBytes(bmp), platform::encodeBmp(direct.control.grafico().image())) << c.col;
    const auto snapshot = testing::readImageFile(png);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(differingPixels(*snapshot, ControlPainter().paint(host::elementsOf(direct.control))), 0) << c.col;
  }
}

// The demo's columns by name or number give the same chart, and the same as a query of the
// demo's own database.
TEST(DemoCommand, SeveralColumnsDrawOneSeriesEach) {
  testing::TemporaryFolder folder;
  const std::string cache = folder.file("cache");
  const char* before = std::getenv("XDG_CACHE_HOME");
  // Copied before the variable is changed, for the pointer may not outlast that. A variable that
  // was not set is remembered as such.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  // Must be called only while XDG_CACHE_HOME names the test's own folder. The snapshot goes to one
  // name and is overwritten by each call; only the bitmaps are compared.
  const auto demo = [&](const std::string& col, const std::string& bmp) {
    return run(demoCommand, {"--col", col, "-o", folder.file(bmp), "--snapshot", folder.file("control.png")});
  };
  const auto named = demo("temperatura,humedad", "named.bmp");
  const auto numbered = demo("1,3", "numbered.bmp");
  const auto badSecond = demo("temperatura,0", "bad.bmp");
  const auto unknownSecond = demo("temperatura,viento", "bad.bmp");
  // Restored before the first assertion. A failing ASSERT leaves the test at once and would
  // otherwise leave the later tests with this cache folder.
  if (saved)
    ::setenv("XDG_CACHE_HOME", saved->c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");

  ASSERT_EQ(named.status, kChartDrawn) << named.err;
  EXPECT_EQ(printedExtents(numbered.out), printedExtents(named.out));
  EXPECT_EQ(testing::readFileBytes(folder.file("numbered.bmp")), testing::readFileBytes(folder.file("named.bmp")));
  // Asks for the database under the cache folder the demo ran with, so that the query below reads
  // the demo's own readings.
  const auto database = demoDatabase(std::filesystem::path(cache) / "tessil", readingsSql());
  // The control divides the first field by 1000, so dividing the milliseconds by 3600 makes x come
  // out in hours: 3,600,000 ms gives 1000, drawn at x = 1.
  const auto query = run(queryCommand, {"--sqlite", database.string(), "--sql",
                                        "SELECT tiempo_ms / 3600 AS hora, temperatura, presion, humedad FROM lecturas "
                                        "ORDER BY tiempo_ms",
                                        "--col", "temperatura,humedad", "-o", folder.file("query.bmp")});
  ASSERT_EQ(query.status, kChartDrawn) << query.err;
  EXPECT_EQ(printedExtents(query.out), printedExtents(named.out));
  EXPECT_EQ(testing::readFileBytes(folder.file("query.bmp")), testing::readFileBytes(folder.file("named.bmp")));

  // The two bad columns fail differently. A number outside 1 to 3 can be refused from the
  // arguments alone and is misuse, while an unknown name is an ordinary failure that lists the
  // fields there are. In that list hora is field 0, the x, which --col does not take.
  EXPECT_EQ(badSecond.status, kChartMisused);
  EXPECT_EQ(badSecond.err,
            "curvetta demo: --col takes 1 (temperatura), 2 (presion) or 3 (humedad) (see curvetta demo --help)\n");
  EXPECT_EQ(unknownSecond.status, kChartFailed);
  EXPECT_EQ(unknownSecond.err,
            "curvetta demo: no field named 'viento'; the fields are: 'hora', 'temperatura', 'presion', 'humedad'\n");
}

TEST(QueryCommand, ReportsTheSourcesErrorsAndItsOwn) {
  testing::TemporaryFolder folder;
  const std::string db = folder.file("points.sqlite");
  testing::writeSqlitePoints(db, 10);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Without the program's prefix and without the pointer to --help, which the loop adds for
    // misuse only. A missing field is a failure, since the query has to run before its fields are
    // known, while an empty item in the list is misuse.
    std::string err;
  } cases[] = {
      {{"--sqlite", db, "--sql", "SELECT nope FROM points"}, kChartFailed, "error 3146: no such column: nope"},
      {{"--sqlite", folder.file("missing.sqlite"), "--sql", "SELECT 1"},
       kChartFailed,
       "error 3146: unable to open database file: " + folder.file("missing.sqlite")},
      {{"--sqlite", db, "--sql", "SELECT x, y FROM points", "--col", "5"},
       kChartFailed,
       "error 3265: Item not found in this collection."},
      {{"--sqlite", db, "--sql", "SELECT x, y FROM points WHERE x < 0"},
       kChartFailed,
       "error 3021: No current record."},
      {{"--sql", "SELECT 1"}, kChartMisused, "one of --sqlite FILE and --postgresql CONNINFO is needed"},
      {{"--sqlite", db, "--postgresql", "dbname=x", "--sql", "SELECT 1"},
       kChartMisused,
       "one of --sqlite FILE and --postgresql CONNINFO is needed"},
      {{"--sqlite", db}, kChartMisused, "--sql QUERY is needed"},
      {{"--sqlite", db, "--sql"}, kChartMisused, "--sql needs a value"},
      // Of several fields, each is found or refused as one is.
      {{"--sqlite", db, "--sql", "SELECT x, y FROM points", "--col", "y,nope"},
       kChartFailed,
       "no field named 'nope'; the fields are: 'x', 'y'"},
      {{"--sqlite", db, "--sql", "SELECT x, y FROM points", "--col", "1,5"},
       kChartFailed,
       "error 3265: Item not found in this collection: column 5 is not a field; the records have fields 0 to 1"},
      {{"--sqlite", db, "--sql", "SELECT x, y FROM points", "--col", "1,"},
       kChartMisused,
       "--col takes columns separated by commas, not '1,'"},
      {{"--sqlite", db, "--sql", "SELECT x, y FROM points", "--col", "1,y", "--reduce"},
       kChartMisused,
       "--reduce draws one series: give --col one field"},
  };
  for (const auto& c : cases) {
    const auto r = run(queryCommand, c.arguments);
    EXPECT_EQ(r.status, c.status) << c.err;
    const std::string hint = c.status == kChartMisused ? " (see curvetta query --help)" : "";
    EXPECT_EQ(r.err, "curvetta query: " + c.err + hint + "\n");
  }
}

TEST(QueryCommand, DrawsAColumnOfAPostgresQuery) {
  const auto server = testing::testServer();
  // Leaves the test before the connection string is dereferenced. Without a server the test counts
  // as skipped and not as passed.
  if (!server) GTEST_SKIP() << "no test server (TESSIL_TEST_POSTGRES)";
  testing::PostgresSession session(*server);
  testing::TemporaryFolder folder;
  session.writePoints(200);
  const auto r = run(queryCommand,
                     {"--postgresql", *server, "--sql", "SELECT x, y FROM " + session.schema() + ".points ORDER BY x"});
  EXPECT_EQ(r.status, kChartDrawn) << r.err;
  // 200 records give x up to 199, and i % 97 reaches 96, hence 106.
  EXPECT_EQ(r.out, extents(199, 0, 106, 0));
  // Several fields of one reading: y and its double, each a series.
  const auto several = run(queryCommand, {"--postgresql", *server, "--sql",
                                          "SELECT x, y, y * 2 AS twice FROM " + session.schema() + ".points ORDER BY x",
                                          "--col", "y,twice", "-o", folder.file("graph.bmp")});
  EXPECT_EQ(several.status, kChartDrawn) << several.err;
  // The larger series decides: 2 * 96 = 192, plus the headroom of 10, is 202.
  EXPECT_EQ(printedExtents(several.out), extents(199, 0, 202, 0));
  DirectControl direct;
  std::vector<double> xs, ys, twice;
  // Builds the values the records should hold, x already divided by 1000, so the expected picture
  // does not depend on the query.
  for (int i = 0; i < 200; ++i) {
    xs.push_back(i);
    ys.push_back(i % 97);
    twice.push_back(2 * (i % 97));
  }
  direct.addSeries(xs, ys, u"y");
  direct.addSeries(xs, twice, u"twice");
  EXPECT_EQ(testing::readFileBytes(folder.file("graph.bmp")), platform::encodeBmp(direct.control.grafico().image()));
  const auto failed = run(queryCommand, {"--postgresql", *server, "--sql", "SELECT nope"});
  EXPECT_EQ(failed.status, kChartFailed);
  EXPECT_EQ(failed.err, "curvetta query: error 3146: column \"nope\" does not exist\n");
}

TEST(ChartCommands, HelpDescribesTheCommandAndTheCommonOptions) {
  const std::pair<Subcommand, std::string> commands[] = {
      {tableCommand, "table"}, {polynomialCommand, "polynomial"}, {queryCommand, "query"}, {demoCommand, "demo"}};
  for (const auto& [command, name] : commands) {
    const auto r = run(command, {"--help"});
    // Help counts as success and goes to standard output, although no chart is drawn and the
    // options a command normally requires are not given.
    EXPECT_EQ(r.status, kChartDrawn);
    // An rfind that starts at 0 matches only at the beginning, so the usage line must come first
    // in the text.
    EXPECT_EQ(r.out.rfind("usage: curvetta " + name + " ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("--snapshot FILE "), std::string::npos);
    EXPECT_NE(r.out.find("--close-after-ms N"), std::string::npos);
    EXPECT_EQ(r.err, "");
    // The lookup by name must give the very function the test called, which ties the name shown in
    // the help to the command behind it.
    EXPECT_EQ(findChartSubcommand(name), command);
  }
  // A subcommand the program has but that draws no chart through this table, so the lookup gives
  // null and a caller has to check for it.
  EXPECT_EQ(findChartSubcommand("run"), nullptr);
}

}  // namespace
}  // namespace tessil::host

namespace tessil::host {
namespace {

// The chart options: several columns and files as series named by their headers, the
// settings passed to the control, and the values each option refuses.
// --gaps reads an empty field or NaN of every table as a gap, left out of the extents; the
// reduced reading keeps points only, and without --gaps they stay the reading's errors.
TEST(TableCommand, GapsReadMissingValuesOfEveryTableAsGaps) {
  testing::TemporaryFolder folder;
  const std::string main = folder.file("main.csv"), other = folder.file("other.csv");
  // An empty field and a NaN, each of them a missing y between two good points.
  std::ofstream(main) << "t,a\n0,1\n1,\n2,NaN\n3,2\n";
  // One row lacks its x and one its y. The y of 50 without an x and the x of 5 without a y must
  // both stay out of the extents.
  std::ofstream(other) << "t,c\n0,4\n1,99\n,50\n5,nan\n";
  // Written with its namespace because a test's body is a member of a class derived from gtest's
  // Test, where the plain name finds that class's own Run.
  const host::Run drawn = run(tableCommand, {main, "--gaps"});
  ASSERT_EQ(drawn.status, kChartDrawn) << drawn.err;
  // Only (0, 1) and (3, 2) count, so the maximum is 2 + 10 = 12.
  EXPECT_EQ(printedExtents(drawn.out), extents(3, 0, 12, 1));
  // With round ticks no headroom is added, so the maximum is 99 itself and not 109.
  const host::Run several = run(tableCommand, {main, "--gaps", "--series", other, "--ticks", "round"});
  ASSERT_EQ(several.status, kChartDrawn) << several.err;
  // (1, 99) stands; the row without x and the one without y are gaps.
  EXPECT_EQ(printedExtents(several.out), extents(3, 0, 99, 1));
  for (const auto& arguments : {std::vector<std::string>{main}, {main, "--gaps", "--reduce"}}) {
    const host::Run refused = run(tableCommand, arguments);
    EXPECT_EQ(refused.status, kChartFailed);
    EXPECT_NE(refused.err.find("main.csv:3:2: not a number: ''"), std::string::npos) << refused.err;
  }
}

TEST(TableCommand, ChartOptionsDrawSeveralSeriesWithTheirSettings) {
  testing::TemporaryFolder folder;
  const std::string main = folder.file("main.csv"), other = folder.file("other.csv");
  std::ofstream(main) << "t,a,b\n1,2,30\n2,4,10\n3,3,20\n";
  std::ofstream(other) << "t,c\n1,100\n4,1\n";
  const std::string bitmap = folder.file("chart.bmp");
  // Mixes the forms a column can be named in: by number, by header, and after a colon for a table
  // of its own given with --series.
  const host::Run r = run(tableCommand, {main, "--col", "1,b", "--series", other + ":c", "--ticks", "round", "--grid",
                                         "--legend", "--log-y", "--x-title", "t (s)", "--view", "1,3", "-o", bitmap});
  ASSERT_EQ(r.status, kChartDrawn) << r.err;
  // The union of the three series; on a log axis no headroom is added.
  EXPECT_EQ(printedExtents(r.out), extents(4, 1, 100, 1));
  const auto image = testing::readImageFile(bitmap);
  ASSERT_TRUE(image);
  // The palette's first two colours show: the second and third series.
  std::set<uint32_t> colours;
  // Packed with red in the highest byte, the usual #RRGGBB order, which is the reverse of the
  // control's colour values used earlier. Each byte is widened before the shift, and a set is
  // enough because only the presence of a colour matters.
  for (const platform::Rgb p : image->pixels) colours.insert(uint32_t{p.red} << 16 | uint32_t{p.green} << 8 | p.blue);
  EXPECT_TRUE(colours.count(0x0072B2));
  EXPECT_TRUE(colours.count(0xD55E00));

  // Only checks that these settings are accepted together and a chart is drawn.
  const host::Run script =
      run(tableCommand, {main, "--col", "1,2", "--tz", "local", "--gaps", "--headroom", "0", "--time-x"});
  EXPECT_EQ(script.status, kChartDrawn) << script.err;

  struct Bad {
    std::vector<std::string> arguments;
    int status;
    // A part of the message, looked for anywhere in the error text. The last two cases are well
    // formed and so are not misuse: the control refuses a view whose limits are reversed, and one
    // that starts at 0 on a logarithmic axis, since 0 has no logarithm.
    const char* message;
  };
  const Bad bad[] = {
      {{main, "--ticks", "nice"}, kChartMisused, "--ticks takes round or fixed, not 'nice'"},
      {{main, "--tz", "mars"}, kChartMisused, "--tz takes local or utc, not 'mars'"},
      {{main, "--view", "1,2,3"}, kChartMisused, "--view takes XMIN,XMAX or XMIN,XMAX,YMIN,YMAX, not '1,2,3'"},
      {{main, "--headroom", "lots"}, kChartMisused, "--headroom takes a number, not 'lots'"},
      {{main, "--col", "1,,2"}, kChartMisused, "--col takes columns separated by commas, not '1,,2'"},
      {{main, "--col", "1,2", "--reduce"}, kChartMisused, "--reduce draws one series"},
      {{"-", "--col", "1,2"}, kChartMisused, "standard input can be read only once"},
      {{main, "--view", "3,1"}, kChartFailed, "error 380: Invalid property value: a view's xmin is below its xmax"},
      {{main, "--col", "1,2", "--log-x", "--view", "0,2"}, kChartFailed, "error 5: Invalid procedure call or argument"},
  };
  for (const Bad& b : bad) {
    // The input matters only to the case that reads standard input; the others name a file.
    const host::Run failed = run(tableCommand, b.arguments, "t,a\n1,2\n2,3\n");
    EXPECT_EQ(failed.status, b.status) << b.message;
    EXPECT_NE(failed.err.find(b.message), std::string::npos) << failed.err;
  }
}

}  // namespace
}  // namespace tessil::host
