// The curvetta program as users run it: the demo from a fresh folder, the dispatch of its
// commands, their help and exit statuses, and --show under a private X server.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include "tests/host/program_run.h"
#include "tests/support/xvfb_server.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {
namespace {

namespace fs = std::filesystem;

// The demo's files in a cache folder, which the painter shares for its font matches and glyphs.
std::vector<std::string> cacheFiles(const fs::path& folder) {
  std::vector<std::string> names;
  // With an error code the iterator does not throw for a folder that is missing: the loop runs
  // zero times and the result is empty, which the callers' size checks then report.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.path().filename() != "font-matches.json" && entry.path().filename() != "glyphs.bin")
      names.push_back(entry.path().filename().string());
  return names;
}

// Runs the demo twice with the same work and cache folders. The first run must build the database
// and write both pictures, and the second must give the same report from the database already
// there.
TEST(CurvettaProgram, DemoWritesBothPicturesOfTheReadingsAndBuildsItsDatabaseOnce) {
  TemporaryFolder work, cache;
  ProgramSettings settings;
  settings.folder = work.path().string();
  settings.environment["XDG_CACHE_HOME"] = cache.path().string();

  const auto first = runProgram(curvettaProgram(), {"demo"}, settings);
  // Stops here on failure, because the pictures and the cache file read below would not exist.
  ASSERT_EQ(first.status, 0) << first.err;
  // A day of readings every six minutes: x runs over the hours, from 0 to 23.9.
  EXPECT_EQ(first.out.rfind("maxX=23.9\nminX=0\nmaxY=", 0), 0u) << first.out;
  // With no output options the demo picks both names itself, inside an "out" folder that it
  // creates in the working folder.
  EXPECT_NE(first.out.find("\nwrote out/graph.bmp\nwrote out/control.png\n"), std::string::npos) << first.out;
  EXPECT_EQ(first.err, "");

  const auto graph = readImageFile(work.file("out/graph.bmp"));
  const auto control = readImageFile(work.file("out/control.png"));
  ASSERT_TRUE(graph && control);
  // The two pictures differ in size because the bitmap holds only the graph's drawing surface, 368
  // by 220, while the snapshot holds the whole control at its default 433 by 314.
  EXPECT_EQ(graph->width, 368);
  EXPECT_EQ(graph->height, 220);
  EXPECT_EQ(control->width, 433);
  EXPECT_EQ(control->height, 314);
  // The curve is drawn: the surface holds pixels other than its background.
  int curve = 0;
  // Takes the first pixel as the background and adds one for each pixel that differs from it. The
  // bound of 300 is loose, so it proves that something was drawn, not what it looks like.
  for (const auto& pixel : graph->pixels) curve += pixel != graph->pixels.front();
  EXPECT_GT(curve, 300);

  const auto built = cacheFiles(cache.path() / "tessil");
  // Must be an ASSERT: the lines below index built[0], which does not exist when the list is
  // empty.
  ASSERT_EQ(built.size(), 1u);
  EXPECT_TRUE(built[0].starts_with("readings-") && built[0].ends_with(".sqlite")) << built[0];
  const auto builtAt = fs::last_write_time(cache.path() / "tessil" / built[0]);

  const auto second = runProgram(curvettaProgram(), {"demo"}, settings);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(cacheFiles(cache.path() / "tessil"), built);
  // The same name alone would not rule out a rebuild, so the write time is compared too.
  EXPECT_EQ(fs::last_write_time(cache.path() / "tessil" / built[0]), builtAt);
}

TEST(CurvettaProgram, DemoFindsItsCacheFolderAsTheUserSetsIt) {
  TemporaryFolder work, home;
  ProgramSettings settings;
  settings.folder = work.path().string();
  settings.environment["HOME"] = home.path().string();
  // A relative XDG_CACHE_HOME is no cache folder: ~/.cache serves instead.
  settings.environment["XDG_CACHE_HOME"] = "relative/cache";
  const auto run =
      runProgram(curvettaProgram(), {"demo", "--col", "3", "-o", "h.bmp", "--snapshot", "h.png"}, settings);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(cacheFiles(home.path() / ".cache" / "tessil").size(), 1u);
  EXPECT_TRUE(fs::exists(work.file("h.bmp")) && fs::exists(work.file("h.png")));
  EXPECT_FALSE(fs::exists(work.file("out")));

  settings.environment["HOME"] = "";
  settings.environment["XDG_CACHE_HOME"] = "";
  const auto nowhere = runProgram(curvettaProgram(), {"demo"}, settings);
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err, "curvetta demo: error 76: no cache folder: neither XDG_CACHE_HOME nor HOME is set\n");

  const auto badColumn = runProgram(curvettaProgram(), {"demo", "--col", "4"}, settings);
  EXPECT_EQ(badColumn.status, 2);
  EXPECT_EQ(badColumn.err,
            "curvetta demo: --col takes 1 (temperatura), 2 (presion) or 3 (humedad) (see curvetta demo --help)\n");
}

TEST(CurvettaProgram, DispatchesEveryCommandWithItsHelpAndStatus) {
  for (const char* command : {"demo", "table", "polynomial", "query", "run"}) {
    // The help is searched for in both streams here. The test of versions and help below is the
    // stricter one and requires it on standard output.
    const auto help = runProgram(curvettaProgram(), {command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE((help.out + help.err).find(std::string("usage: curvetta ") + command), std::string::npos) << command;
  }
  const auto none = runProgram(curvettaProgram(), {});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("  table FILE.csv|-"), std::string::npos) << none.err;
  const auto unknown = runProgram(curvettaProgram(), {"plot"});
  EXPECT_EQ(unknown.status, 2);
  // rfind with position 0 can match only at the very start, so this tests a prefix and lets the
  // rest of the message vary.
  EXPECT_EQ(unknown.err.rfind("curvetta: unknown command 'plot'\n", 0), 0u) << unknown.err;

  ProgramSettings input;
  input.input = "x,y\n0,0\n10,5\n20,2\n";
  const auto table = runProgram(curvettaProgram(), {"table", "-"}, input);
  EXPECT_EQ(table.status, 0) << table.err;
  // The x limits are those of the data, while maxY stands ten above the largest y: 5 + 10 = 15.
  // The --show test below fits the same pattern, with 4 + 10 = 14.
  EXPECT_EQ(table.out, "maxX=20\nminX=0\nmaxY=15\nminY=0\n");
  const auto misused = runProgram(curvettaProgram(), {"polynomial", "--coef"});
  EXPECT_EQ(misused.status, 2);
  EXPECT_EQ(misused.err, "curvetta polynomial: --coef needs a value (see curvetta polynomial --help)\n");
}

// A name of 100,000 bytes, wherever it is echoed in an error (ours or a database's), is cut
// at 60 bytes.
TEST(CurvettaProgram, ALongNameIsCutInEveryErrorThatEchoesIt) {
  TemporaryFolder work;
  ProgramSettings settings;
  settings.folder = work.path().string();
  settings.environment["TESSIL_REGISTRY"] = work.file("registry.json");
  std::ofstream(work.file("p.csv")) << "x,y\n0,1\n1,3\n";
  {
    std::ofstream script(work.file("make.sql"));
    script << "CREATE TABLE p(x, y); INSERT INTO p VALUES (1, 2), (2, 3);";
  }
  ASSERT_EQ(runProgram("/bin/sh",
                       {"-c",
                        "sqlite3 p.db < make.sql || python3 -c \"import sqlite3; "
                        "sqlite3.connect('p.db').executescript(open('make.sql').read())\""},
                       settings)
                .status,
            0);
  const std::string name(100000, 'n');
  const std::vector<std::vector<std::string>> commands = {
      {name},
      {"table", name},
      {"table", "p.csv", "--col", name},
      {"table", "p.csv", "--graph-back", name},
      {"table", "p.csv", "-o", "missing/" + name},
      {"query", "--sqlite", "p.db", "--sql", "SELECT " + name + " FROM p"},
      {"query", "--sqlite", "p.db", "--sql", "SELECT x, y FROM p", "--col", name},
      {"query", "--sqlite", name, "--sql", "SELECT 1, 2"},
      {"run", name},
      {"register", name},
  };
  for (const auto& arguments : commands) {
    const auto r = runProgram(curvettaProgram(), arguments, settings);
    const std::string what = arguments.size() > 1 ? arguments[0] + " " + arguments[1].substr(0, 20) : "a command";
    EXPECT_NE(r.status, 0) << what;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    // The name is there, cut: at most 60 of its bytes, then "...".
    EXPECT_NE(first.find(std::string(40, 'n')), std::string::npos) << what << ": " << first.substr(0, 200);
    EXPECT_EQ(first.find(std::string(61, 'n')), std::string::npos) << what << ": " << first.substr(0, 200);
    EXPECT_NE(first.find("n..."), std::string::npos) << what << ": " << first.substr(0, 200);
    EXPECT_LT(first.size(), 400u) << what << ": " << first.substr(0, 200);
  }
}

// A script that cannot be read is named with the reason, as a CSV file is; "--" lets a
// script's name start with a dash, and --close-after-ms takes its value after '='.
TEST(CurvettaProgram, RunNamesTheScriptItCannotOpenAndTakesTheCommonHabits) {
  TemporaryFolder work;
  ProgramSettings settings;
  settings.folder = work.path().string();
  settings.environment["TESSIL_REGISTRY"] = work.file("registry.json");
  std::filesystem::create_directory(work.path() / "folder");
  std::ofstream(work.file("-x.script")) << "getMaxX\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {{"run", "nosuch.script"}, 1, "", "curvetta run: cannot open nosuch.script: No such file or directory\n"},
      {{"run", "folder"}, 1, "", "curvetta run: cannot open folder: Is a directory\n"},
      {{"run", "--", "-x.script"}, 0, "0\n", ""},
      {{"run", "-x.script"}, 2, "", ""},
      {{"run", "--verbose=1", "--", "-x.script"}, 2, "", ""},
      {{"run", "--show", "--close-after-ms=-1", "--", "-x.script"}, 2, "", ""},
      {{"table", "-o", "a.bmp", "--", "-x.script"}, 1, "", "curvetta table: -x.script: no rows of numbers\n"},
  };
  for (const auto& c : cases) {
    const auto r = runProgram(curvettaProgram(), c.arguments, settings);
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << what;
    // A usage error prints the usage.
    if (c.status == 2)
      EXPECT_EQ(r.err.rfind("usage: curvetta run", 0), 0u) << what << ": " << r.err;
    else
      EXPECT_EQ(r.err, c.err) << what;
  }
}

TEST(CurvettaProgram, ShowKeepsTheChartInAWindowUntilItCloses) {
  std::string whyNot;
  auto xvfb = XvfbServer::start(whyNot);
  // Without an X server to start, the test is skipped with the reason instead of failing, so it
  // can run on machines that lack one.
  if (!xvfb) GTEST_SKIP() << whyNot;
  ProgramSettings settings;
  settings.environment["DISPLAY"] = xvfb->display();
  settings.input = "0,1\n1,4\n2,2\n";
  // --close-after-ms ends the window by itself. Without it the program would wait for a user and
  // the run would not return.
  const auto run = runProgram(curvettaProgram(), {"table", "-", "--show", "--close-after-ms", "100"}, settings);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "maxX=2\nminX=0\nmaxY=14\nminY=1\n");

  // No server is expected at this display number, so the window cannot open. The run must fail
  // with error 75 and leave standard output empty, without the usual report.
  settings.environment["DISPLAY"] = ":99999";
  const auto noDisplay = runProgram(curvettaProgram(), {"table", "-", "--show"}, settings);
  EXPECT_EQ(noDisplay.status, 1);
  EXPECT_EQ(noDisplay.err.rfind("curvetta table: error 75: ", 0), 0u) << noDisplay.err;
  EXPECT_EQ(noDisplay.out, "");
}

// What bash completes after "curvetta WORDS...", one candidate a line.
std::string completions(const std::vector<std::string>& words) {
  // Sources the completion script in a fresh bash and sets by hand the variables that bash fills
  // in when the user presses Tab. Words go in single quotes, so a word must not contain one
  // itself.
  std::string script = "source \"" TESSIL_SOURCE_DIR "/host/shell/curvetta.bash\"; COMP_WORDS=(curvetta";
  for (const auto& word : words) script += " '" + word + "'";
  // Word 0 is "curvetta", so the index of the last word equals the number of words given: for
  // {"table", "-"} it is 2, and "-" is the word being completed.
  script += "); COMP_CWORD=" + std::to_string(words.size()) + "; _curvetta; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const auto run = runProgram("/bin/bash", {"-c", script});
  EXPECT_EQ(run.status, 0) << run.err;
  // The leading line end puts one on both sides of every candidate. Callers search for
  // "\n--col\n", which a longer option starting with the same letters cannot satisfy.
  return "\n" + run.out;
}

TEST(CurvettaProgram, EveryCommandPrintsItsVersionAndHelpAndTheManualAndCompletionCoverEveryOption) {
  const auto version = runProgram(curvettaProgram(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("curvetta (tessil) ", 0), 0u) << version.out;

  std::ifstream manual(TESSIL_BINARY_DIR "/host/curvetta.1");
  ASSERT_TRUE(manual) << "the manual page was not made";
  std::string page((std::istreambuf_iterator<char>(manual)), {});
  // A text line that starts with a dot is read as a request and vanishes from the page.
  std::istringstream pageLines(page);
  for (std::string line; std::getline(pageLines, line);) {
    if (line.empty() || line[0] != '.') continue;
    const std::string request =
        line.substr(1, line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 1);
    const std::set<std::string> kRequests{"\\\"", "TH", "SH", "SS", "TP", "B",  "BI", "BR", "I",
                                          "IR",   "RS", "RE", "br", "nf", "fi", "PP", "IP"};
    EXPECT_TRUE(kRequests.count(request)) << "the manual has a text line read as a request: " << line;
  }
  for (std::size_t at = 0; (at = page.find("\\-", at)) != std::string::npos;) page.erase(at, 1);

  for (const char* command : {"table", "polynomial", "query", "demo", "run", "register", "unregister", "info"}) {
    const auto commandVersion = runProgram(curvettaProgram(), {command, "--version"});
    EXPECT_EQ(commandVersion.status, 0) << command;
    EXPECT_EQ(commandVersion.out, version.out) << command;

    const auto help = runProgram(curvettaProgram(), {command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.err, "") << command;
    // The short forms say the same.
    EXPECT_EQ(runProgram(curvettaProgram(), {command, "-V"}).out, version.out) << command;
    const auto shortHelp = runProgram(curvettaProgram(), {command, "-h"});
    EXPECT_EQ(shortHelp.status, 0) << command;
    EXPECT_EQ(shortHelp.out, help.out) << command;
    EXPECT_EQ(help.out.rfind(std::string("usage: curvetta ") + command, 0), 0u) << help.out;
    EXPECT_NE(page.find(std::string(".B ") + command), std::string::npos) << command << " is not in the manual";
    EXPECT_NE(completions({""}).find(std::string("\n") + command + "\n"), std::string::npos) << command;
    // Every option the help lists has its line in the manual, and bash completes it.
    const std::string offered = completions({command, "-"});
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      const auto start = line.find_first_not_of(' ');
      if (start != 2 || line[start] != '-') continue;
      const std::string option = line.substr(start, line.find(' ', start) - start);
      EXPECT_NE(page.find(option), std::string::npos) << command << ": " << option << " is not in the manual";
      EXPECT_NE(offered.find("\n" + option + "\n"), std::string::npos)
          << command << ": bash does not complete " << option;
    }
    for (const char* shortForm : {"-h", "-V"})
      EXPECT_NE(offered.find(std::string("\n") + shortForm + "\n"), std::string::npos)
          << command << ": bash does not complete " << shortForm;
  }
}

TEST(CurvettaProgram, ColumnsGoByNameAndBitmapNamesSayBmp) {
  TemporaryFolder work;
  ProgramSettings settings;
  settings.folder = work.path().string();
  // Humidity is column 2, counting from 0, so the name and the number must give the same report.
  // Its largest value, 80, gives maxY=90 while minY stays at 75.
  settings.input = "hour,temperature,humidity\n0,12,80\n1,14,75\n2,13,78\n";
  const auto named = runProgram(curvettaProgram(), {"table", "-", "--col", "humidity"}, settings);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "maxX=2\nminX=0\nmaxY=90\nminY=75\n");
  const auto numbered = runProgram(curvettaProgram(), {"table", "-", "--col", "2"}, settings);
  EXPECT_EQ(numbered.out, named.out);

  const auto missing = runProgram(curvettaProgram(), {"table", "-", "--col", "pressure"}, settings);
  // Whether a name exists is known only once the header has been read, so this is a failed run,
  // status 1, unlike the bad option values that end with status 2.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "curvetta table: -: no column named 'pressure'; the columns are: 'hour', 'temperature', 'humidity'\n");

  const auto field = runProgram(curvettaProgram(), {"demo", "--col", "humedad", "-o", "h.bmp"}, settings);
  EXPECT_EQ(field.status, 0) << field.err;
  const auto third = runProgram(curvettaProgram(), {"demo", "--col", "3", "-o", "h.bmp"}, settings);
  EXPECT_EQ(third.out, field.out);
  // An unknown field name ends with status 1, whereas the column number 4 is refused with status 2
  // in the cache folder test above.
  const auto noField = runProgram(curvettaProgram(), {"demo", "--col", "viento"}, settings);
  EXPECT_EQ(noField.status, 1);
  EXPECT_EQ(noField.err,
            "curvetta demo: no field named 'viento'; the fields are: 'hora', 'temperatura', 'presion', 'humedad'\n");

  // The names cover an upper-case ending and one inside a folder. The refusal must come before a
  // file is created and must point to the option that does write these formats.
  for (const char* name : {"graph.png", "graph.SVG", "out/graph.pdf", "graph.jpg"}) {
    const auto refused = runProgram(curvettaProgram(), {"table", "-", "-o", name}, settings);
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_NE(refused.err.find("use --snapshot"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(work.file(name))) << name;
  }
  // Only the last dot of the file's own name counts.
  const auto bitmap = runProgram(curvettaProgram(), {"table", "-", "-o", "graph.png.bmp"}, settings);
  EXPECT_EQ(bitmap.status, 0) << bitmap.err;
  // The name ends in ".bmp", so the ".png" before it must not cause a refusal.
  EXPECT_TRUE(fs::exists(work.file("graph.png.bmp")));
}

// The shared objects the dynamic loader started for a run (LD_DEBUG=libs), by file name.
std::vector<std::string> librariesLoaded(const std::vector<std::string>& arguments, const std::string& folder,
                                         const std::map<std::string, std::string>& environment = {}) {
  ProgramSettings settings;
  settings.folder = folder;
  settings.environment = environment;
  // Set after the caller's environment is copied, so these two settings hold whatever the caller
  // passed. The loader adds the process number to the output name, giving files such as
  // "loader.1234" in `folder`.
  settings.environment["LD_DEBUG"] = "libs";
  settings.environment["LD_DEBUG_OUTPUT"] = folder + "/loader";
  const auto run = runProgram(curvettaProgram(), arguments, settings);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> libraries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The folder also holds the test's own tables and pictures, so only names starting with
    // "loader" are read. A test must not give its own files such names, since they would be
    // removed below.
    if (!entry.path().filename().string().starts_with("loader")) continue;
    std::ifstream log(entry.path());
    // The marker "calling init: " is 14 characters long and the object's path follows it, so a
    // line ending in "calling init: /usr/lib/libz.so.1" yields "libz.so.1".
    for (std::string line; std::getline(log, line);)
      if (const auto at = line.find("calling init: "); at != std::string::npos)
        libraries.push_back(fs::path(line.substr(at + 14)).filename().string());
    // The log has to go before the next call with the same folder, or this run's libraries would
    // be counted as that run's too.
    fs::remove(entry.path());
  }
  return libraries;
}

// Compares by prefix because file names carry version numbers. A dot at the end of a prefix keeps
// it to one library: "libcairo." does not match "libcairo-gobject.so.2", while "libpng" without a
// dot matches "libpng16.so.16".
bool loadsAny(const std::vector<std::string>& libraries, const std::vector<std::string>& prefixes) {
  for (const auto& library : libraries)
    for (const auto& prefix : prefixes)
      if (library.starts_with(prefix)) return true;
  return false;
}

TEST(CurvettaProgram, EachPictureLoadsOnlyTheLibrariesItsFormatNeeds) {
  TemporaryFolder work;
  std::ofstream(work.file("points.csv")) << "x,y\n0,1\n1,3\n2,2\n";
  const std::vector<std::string> painting{"libcairo.", "libfontconfig.",      "libfreetype.",   "libpng",
                                          "libX11.",   "libtessil_painting.", "libtessil_pdf.", "libtessil_window."};
  const auto plain = librariesLoaded({"table", "points.csv", "-o", "x.bmp"}, work.path().string());
  EXPECT_TRUE(loadsAny(plain, {"libtessil.so"})) << "the log lists what was loaded";
  EXPECT_FALSE(loadsAny(plain, painting));
  // A raster picture or an SVG needs the painter (and FreeType for glyphs the cache does not
  // keep, below), never cairo nor X11.
  for (const char* picture : {"x.png", "x.svg"}) {
    SCOPED_TRACE(picture);
    const auto snapshot = librariesLoaded({"table", "points.csv", "--snapshot", picture}, work.path().string());
    EXPECT_TRUE(loadsAny(snapshot, {"libtessil_painting."}));
    EXPECT_FALSE(loadsAny(snapshot, {"libcairo.", "libX11.", "libtessil_pdf.", "libtessil_window."}));
  }
  const auto pdf = librariesLoaded({"table", "points.csv", "--snapshot", "x.pdf"}, work.path().string());
  EXPECT_TRUE(loadsAny(pdf, {"libtessil_pdf."}));
  EXPECT_TRUE(loadsAny(pdf, {"libcairo."}));
  EXPECT_FALSE(loadsAny(pdf, {"libtessil_window."}));
}

std::string fileBytes(const std::string& path) {
  // Binary mode keeps each byte, which the picture comparisons rely on. A file that cannot be
  // opened gives an empty string rather than an error, so a caller should check for that first.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The fonts matched, and what FreeType answered for the texts, are kept in the user's cache
// folder: a picture whose fonts and glyphs are kept there loads neither fontconfig nor
// FreeType, and is the same picture.
TEST(CurvettaProgram, FontconfigAndFreetypeAreLoadedOnlyForFontsAndGlyphsNotKept) {
  TemporaryFolder work;
  std::ofstream(work.file("points.csv")) << "x,y\n0,1\n1,3\n2,2\n";
  const std::map<std::string, std::string> cache{{"XDG_CACHE_HOME", work.file("cache")}};
  const std::vector<std::string> snapshot{"table", "points.csv", "--snapshot", "x.png"};
  const auto first = librariesLoaded(snapshot, work.path().string(), cache);
  EXPECT_TRUE(loadsAny(first, {"libfontconfig."}));
  EXPECT_TRUE(loadsAny(first, {"libfreetype."}));
  const std::string picture = fileBytes(work.file("x.png"));
  ASSERT_FALSE(picture.empty());
  const auto kept = librariesLoaded(snapshot, work.path().string(), cache);
  EXPECT_TRUE(loadsAny(kept, {"libtessil_painting."}));
  EXPECT_FALSE(loadsAny(kept, {"libfontconfig.", "libexpat.", "libfreetype."}));
  EXPECT_EQ(fileBytes(work.file("x.png")), picture);
  // Latin text is placed without shaping.
  EXPECT_FALSE(loadsAny(first, {"libharfbuzz."}));
  EXPECT_FALSE(loadsAny(kept, {"libharfbuzz."}));

  // A title with letters not seen yet needs FreeType again, but no new font.
  std::vector<std::string> titled = snapshot;
  titled.insert(titled.end(), {"--title", "Kew"});
  const auto newGlyphs = librariesLoaded(titled, work.path().string(), cache);
  EXPECT_TRUE(loadsAny(newGlyphs, {"libfreetype."}));
  EXPECT_FALSE(loadsAny(newGlyphs, {"libfontconfig."}));
  const std::string titledPicture = fileBytes(work.file("x.png"));
  EXPECT_FALSE(loadsAny(librariesLoaded(titled, work.path().string(), cache), {"libfreetype."}));
  EXPECT_EQ(fileBytes(work.file("x.png")), titledPicture);

  // A title in other scripts is shaped, in faces fontconfig falls back to: the next run finds
  // the faces and the shaped line in the cache and loads neither fontconfig nor HarfBuzz.
  std::vector<std::string> scripts = snapshot;
  scripts.insert(scripts.end(), {"--title", "\xE6\xB8\xA9\xE5\xBA\xA6 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"});
  const auto shaped = librariesLoaded(scripts, work.path().string(), cache);
  EXPECT_TRUE(loadsAny(shaped, {"libharfbuzz."}));
  EXPECT_TRUE(loadsAny(shaped, {"libfontconfig."}));
  const std::string shapedPicture = fileBytes(work.file("x.png"));
  EXPECT_FALSE(loadsAny(librariesLoaded(scripts, work.path().string(), cache), {"libfontconfig.", "libharfbuzz."}));
  EXPECT_EQ(fileBytes(work.file("x.png")), shapedPicture);

  // A window paints the chart from the same kept answers, and starts no fonts for a message
  // box it does not show.
  std::string whyNot;
  if (auto xvfb = XvfbServer::start(whyNot)) {
    auto shown = cache;
    shown["DISPLAY"] = xvfb->display();
    const auto window =
        librariesLoaded({"table", "points.csv", "--show", "--close-after-ms", "50"}, work.path().string(), shown);
    EXPECT_TRUE(loadsAny(window, {"libtessil_window."}));
    EXPECT_FALSE(loadsAny(window, {"libfontconfig.", "libfreetype."}));
  }
}

// The glyphs kept are those of the FreeType that made them: another library file, or the
// same one changed, is loaded and asked again.
TEST(CurvettaProgram, GlyphsKeptAreUsedOnlyWithTheFreetypeThatMadeThem) {
  TemporaryFolder work;
  std::ofstream(work.file("points.csv")) << "x,y\n0,1\n1,3\n2,2\n";
  std::map<std::string, std::string> environment{{"XDG_CACHE_HOME", work.file("cache")}};
  const std::vector<std::string> snapshot{"table", "points.csv", "--snapshot", "x.png"};
  // Fills the cache using the system's own FreeType, so that the copy made below meets glyphs made
  // by another file. The list of libraries is not needed here.
  librariesLoaded(snapshot, work.path().string(), environment);
  const std::string picture = fileBytes(work.file("x.png"));

  // A copy of the system's FreeType, found first by the loader.
  void* system = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(system, nullptr);
  Dl_info found{};
  // dlopen was given only a short name. dladdr tells which file the symbol came from, which is the
  // path needed for the copy, and it returns 0 when it finds none.
  ASSERT_NE(dladdr(dlsym(system, "FT_Init_FreeType"), &found), 0);
  fs::create_directory(work.file("lib"));
  fs::copy_file(found.dli_fname, work.file("lib/libfreetype.so.6"));
  // The loader searches this folder before the system's. The copy keeps the name libfreetype.so.6,
  // so it is the one taken whenever the program asks for FreeType.
  environment["LD_LIBRARY_PATH"] = work.file("lib");

  const auto freetypeIn = [&](const std::vector<std::string>& libraries) {
    return std::count(libraries.begin(), libraries.end(), "libfreetype.so.6") == 1;
  };
  // The first change does nothing more, since the copy is already a different file from the one
  // that filled the cache. The second only renews the copy's write time, so the same path with the
  // same bytes must still count as changed.
  const std::vector<std::function<void()>> changes{
      [] {}, [&] { fs::last_write_time(work.file("lib/libfreetype.so.6"), fs::file_time_type::clock::now()); }};
  for (const auto& change : changes) {
    change();
    // The first run after a change must load FreeType again, and the second must not, because the
    // first stored its answers anew. The code in the copy is the same, so the picture stays equal
    // throughout.
    EXPECT_TRUE(freetypeIn(librariesLoaded(snapshot, work.path().string(), environment)));
    EXPECT_EQ(fileBytes(work.file("x.png")), picture);
    EXPECT_FALSE(freetypeIn(librariesLoaded(snapshot, work.path().string(), environment)));
    EXPECT_EQ(fileBytes(work.file("x.png")), picture);
  }
}

// A chart of a few colours is written as palette indices without libpng; a picture of more
// colours, a sparse curve's anti-aliased edges over text and grid, loads it for its RGB rows.
TEST(CurvettaProgram, LibpngIsLoadedOnlyForAPictureOfMoreThan256Colours) {
  TemporaryFolder work;
  std::ofstream(work.file("sparse.csv")) << "x,y\n0,1\n1,3\n2,2\n";
  {
    // More points than the surface has pixel columns: a dense band of few shades.
    std::ofstream dense(work.file("dense.csv"));
    dense << "x,y\n";
    // Since 37 and 101 share no factor, y takes each value from 0 to 100 once in every 101 points,
    // jumping about: 0, 37, 74, 10. The 2000 points far exceed the 368 pixel columns of the
    // surface.
    for (int i = 0; i < 2000; ++i) dense << i << ',' << (i * 37 % 101) << '\n';
  }
  const std::map<std::string, std::string> cache{{"XDG_CACHE_HOME", work.file("cache")}};
  const auto snapshot = [&](const char* table) {
    // The second run of each finds its fonts and glyphs kept, so FreeType brings no libpng.
    librariesLoaded({"table", table, "--snapshot", "x.png"}, work.path().string(), cache);
    const auto libraries = librariesLoaded({"table", table, "--snapshot", "x.png"}, work.path().string(), cache);
    // Confirms what the double run is for. With FreeType loaded, a libpng in the list could have
    // come along with it and would say nothing about how the picture was written.
    EXPECT_FALSE(loadsAny(libraries, {"libfreetype."})) << table;
    const std::string png = fileBytes(work.file("x.png"));
    // The colour type in the header: 3 for palette indices, 2 for RGB.
    EXPECT_GT(png.size(), 25u) << table;
    // Offset 25 follows from the PNG layout: 8 bytes of signature, 4 of length, 4 of chunk type, 4
    // each of width and height, and 1 of bit depth. A file too short for it gives -1, which
    // matches neither expected pair.
    return std::pair{loadsAny(libraries, {"libpng"}), png.size() > 25 ? int(png[25]) : -1};
  };
  EXPECT_EQ(snapshot("dense.csv"), std::pair(false, 3));
  EXPECT_EQ(snapshot("sparse.csv"), std::pair(true, 2));
}

TEST(CurvettaProgram, ATableChartLoadsNoDatabaseLibraryAndTheDemoLoadsSqlite) {
  TemporaryFolder work;
  std::ofstream(work.file("points.csv")) << "x,y\n0,1\n1,3\n2,2\n";
  const auto plain = librariesLoaded({"table", "points.csv", "-o", "x.bmp"}, work.path().string());
  EXPECT_TRUE(loadsAny(plain, {"libtessil.so"})) << "the log lists what was loaded";
  // Neither database library may come in for a CSV table. The check before it proves that the log
  // was read.
  EXPECT_FALSE(loadsAny(plain, {"libsqlite3.", "libpq."}));
  const auto demo = librariesLoaded({"demo", "-o", "d.bmp", "--snapshot", "d.png"}, work.path().string(),
                                    {{"XDG_CACHE_HOME", work.file("cache")}});
  EXPECT_TRUE(loadsAny(demo, {"libsqlite3."}));
  // The demo reads an SQLite file, so libpq has no part in it, and having loaded one database
  // library must not bring in the other.
  EXPECT_FALSE(loadsAny(demo, {"libpq."}));
}

TEST(CurvettaProgram, ASnapshotToStandardOutputTakesTheFormatAsked) {
  TemporaryFolder work;
  std::ofstream(work.file("points.csv")) << "x,y\n0,1\n1,3\n2,2\n";
  ProgramSettings settings;
  settings.folder = work.path().string();
  // Each format is recognised by the first bytes of its output. The case without options shows
  // that PNG is what standard output gets by default.
  const struct {
    std::vector<std::string> format;
    std::string start;
  } cases[] = {{{}, "\x89PNG"}, {{"--snapshot-format", "svg"}, "<?xml"}, {{"--snapshot-format", "pdf"}, "%PDF-"}};
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"table", "points.csv", "--snapshot", "-"};
    arguments.insert(arguments.end(), c.format.begin(), c.format.end());
    const auto run = runProgram(curvettaProgram(), arguments, settings);
    EXPECT_EQ(run.status, 0) << run.err;
    // Comparing from the very first byte also proves that no report line was printed ahead of the
    // picture.
    EXPECT_EQ(run.out.substr(0, c.start.size()), c.start);
    // The report goes with the errors, so standard output holds the picture alone.
    EXPECT_NE(run.err.find("wrote -\n"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tessil::testing
