// A chart drawn with none of the newer members is the chart a build from before them drew:
// the demo, the README's commands and a seeded set of tables, run through this build's
// curvetta and a baseline build's, give the same output and the same picture files, byte
// for byte. The baseline is the build TESSIL_BASELINE_BUILD names (in the environment, else
// as the build was configured); where there is none the test is skipped. The pictures of
// the whole control (PNG, SVG, PDF) come from the painter, which changes on its own (text
// shaping, say): they are compared byte for byte only where TESSIL_BASELINE_SAME_PAINTER is
// 1, for a baseline whose painter is this build's; the plot surface's bitmap and the output
// always. With another painter, the whole control's picture still keeps everything but how
// its texts are set: its SVG form is the same byte for byte once the text elements are left
// out, and holds the same texts in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/program_run.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {
namespace {

namespace fs = std::filesystem;

struct Command {
  std::string name;
  std::vector<std::string> arguments;
  std::string input;
  std::vector<std::string> pictures;  // written under the run's folder
  friend void PrintTo(const Command& c, std::ostream* out) { *out << c.name; }
};

std::string baselineProgram() {
  const char* folder = std::getenv("TESSIL_BASELINE_BUILD");
  if (folder == nullptr) folder = TESSIL_BASELINE_BUILD;
  if (*folder == '\0') return {};
  const std::string program = std::string(folder) + "/bin/curvetta";
  return fs::exists(program) ? program : std::string();
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A PDF carries the time it was made; nothing else may differ.
  if (path.extension() == ".pdf") text = std::regex_replace(text, std::regex("/CreationDate \\(D:[0-9Z+']*\\)"), "");
  return text;
}

// A CSV of `points` points, x ascending from `x0` in steps, y a random walk, from `seed`.
std::string seededTable(unsigned seed, int points, double x0, double scale) {
  std::mt19937 random(seed);
  std::normal_distribution<double> step(0, scale);
  std::ostringstream csv;
  csv.precision(17);
  csv << "x,y\n";
  double y = scale * 3;
  for (int i = 0; i < points; ++i) {
    y += step(random);
    csv << x0 + i * 0.25 * scale << ',' << y << '\n';
  }
  return csv.str();
}

std::vector<Command> commands() {
  std::vector<Command> list = {
      {"Demo", {"demo"}, "", {"out/graph.bmp", "out/control.png"}},
      {"DemoPressureSvg", {"demo", "--col", "presion", "-o", "out/p.bmp", "--snapshot", "out/p.svg"}, "",
       {"out/p.bmp", "out/p.svg"}},
      {"ReadmePoints",
       {"table", "examples/points.csv", "-o", "out/points.bmp", "--title", "Oscilación amortiguada", "--graph-fore",
        "navy", "--snapshot", "out/points.png"},
       "",
       {"out/points.bmp", "out/points.png"}},
      {"ReadmeHumidity",
       {"table", "examples/readings.csv", "--col", "humedad", "--title", "Humedad (%)", "--snapshot",
        "out/humidity.png"},
       "",
       {"out/humidity.png"}},
      {"ReadmeHumidityPdf", {"table", "examples/readings.csv", "--col", "humedad", "--snapshot", "out/humidity.pdf"},
       "", {"out/humidity.pdf"}},
      {"ReadmeHumidityScale2",
       {"table", "examples/readings.csv", "--col", "humedad", "--snapshot", "out/humidity.png", "--scale", "2"},
       "",
       {"out/humidity.png"}},
      {"ReadmeThreePoints", {"table", "-", "-o", "out/three.bmp"}, "x,y\n0,1\n1,3\n2,2\n", {"out/three.bmp"}},
      {"ReadmeParabola",
       {"polynomial", "--coef", "1,0,1", "--from", "0", "--to", "2", "--step", "0.5", "-o", "out/parabola.bmp",
        "--snapshot", "out/parabola.png"},
       "",
       {"out/parabola.bmp", "out/parabola.png"}},
      {"ReadmeCallScript", {"run", "examples/first-graph.script"}, "", {"out/graph.bmp"}},
  };
  // Tables of one point to the most the control draws, near zero, negative, large and small.
  struct Seeded {
    int points;
    double x0, scale;
  };
  const Seeded seeded[] = {{1, 0, 1},     {2, -3, 0.5},        {17, 0, 1e-6},   {500, 1e6, 1000},
                           {3000, -50, 3}, {32767, 0, 1},      {200, 0, 1e9},   {64, -1e-3, 1e-4}};
  unsigned seed = 20270103;
  for (const Seeded& s : seeded) {
    const std::string name = "Seeded" + std::to_string(seed);
    list.push_back({name,
                    {"table", "-", "-o", "out/t.bmp", "--snapshot", "out/t.png", "--title", name},
                    seededTable(seed, s.points, s.x0, s.scale),
                    {"out/t.bmp", "out/t.png"}});
    ++seed;
  }
  list.push_back({"SeededSvgAtAnotherSize",
                  {"table", "-", "--size", "700x300", "--snapshot", "out/t.svg", "-o", "out/t.bmp"},
                  seededTable(7, 400, 2, 5),
                  {"out/t.svg", "out/t.bmp"}});
  return list;
}

bool samePainter() {
  const char* same = std::getenv("TESSIL_BASELINE_SAME_PAINTER");
  return std::string(same ? same : TESSIL_BASELINE_SAME_PAINTER) == "1";
}

bool paintedByThePainter(const std::string& picture) {
  const std::string extension = fs::path(picture).extension().string();
  return extension == ".png" || extension == ".svg" || extension == ".pdf";
}

// The command with its snapshot written as SVG instead (the demo writes one only when asked).
std::vector<std::string> asSvgSnapshot(std::vector<std::string> arguments) {
  const std::string svg = "out/compared-snapshot.svg";
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "--snapshot") {
      arguments[i + 1] = svg;
      return arguments;
    }
  arguments.insert(arguments.end(), {"--snapshot", svg});
  return arguments;
}

// An SVG without its text elements, and the texts they held (spans' markup left out).
std::pair<std::string, std::vector<std::string>> splitText(const std::string& svg) {
  static const std::regex element("<text[^>]*>(.*?)</text>\n");
  static const std::regex markup("<[^>]*>");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
    texts.push_back(std::regex_replace((*it)[1].str(), markup, ""));
  return {std::regex_replace(svg, element, ""), texts};
}

class BaselineCompatibility : public ::testing::TestWithParam<Command> {};

TEST_P(BaselineCompatibility, GivesTheBaselinesOutputAndPictures) {
  const std::string baseline = baselineProgram();
  if (baseline.empty()) GTEST_SKIP() << "no baseline build (TESSIL_BASELINE_BUILD)";
  const Command& command = GetParam();
  struct Run {
    TemporaryFolder folder;
    ProgramRun result;
  };
  Run runs[2];
  const std::string programs[2] = {baseline, curvettaProgram()};
  const bool textFree = !samePainter() && std::any_of(command.pictures.begin(), command.pictures.end(),
                                                      paintedByThePainter);
  std::string svgs[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path root = runs[i].folder.path();
    fs::copy(fs::path(TESSIL_SOURCE_DIR) / "examples", root / "examples", fs::copy_options::recursive);
    fs::create_directories(root / "out");
    ProgramSettings settings;
    settings.folder = root.string();
    settings.input = command.input;
    // Each build in its own registry and cache, so neither meets the other's library or glyphs.
    settings.environment = {{"TESSIL_REGISTRY", (root / "registry.json").string()},
                            {"XDG_CACHE_HOME", (root / "cache").string()}};
    if (textFree) {
      const ProgramRun svg = runProgram(programs[i], asSvgSnapshot(command.arguments), settings);
      if (svg.status == 0) svgs[i] = contents(root / "out/compared-snapshot.svg");
      fs::remove(root / "out/compared-snapshot.svg");
    }
    runs[i].result = runProgram(programs[i], command.arguments, settings);
  }
  if (textFree) {
    const auto [baselineDrawing, baselineTexts] = splitText(svgs[0]);
    const auto [drawing, texts] = splitText(svgs[1]);
    EXPECT_TRUE(drawing == baselineDrawing) << "the whole control's picture differs from the baseline's but in its text";
    EXPECT_EQ(texts, baselineTexts);
  }
  EXPECT_EQ(runs[1].result.status, runs[0].result.status);
  EXPECT_EQ(runs[1].result.out, runs[0].result.out);
  EXPECT_EQ(runs[1].result.err, runs[0].result.err);
  for (const std::string& picture : command.pictures) {
    if (paintedByThePainter(picture) && !samePainter()) continue;
    // A chart the control refuses (a single point divides by a zero range) writes no
    // picture in either build.
    const bool written = fs::exists(runs[0].folder.path() / picture);
    EXPECT_EQ(fs::exists(runs[1].folder.path() / picture), written) << picture;
    if (!written) continue;
    EXPECT_TRUE(contents(runs[1].folder.path() / picture) == contents(runs[0].folder.path() / picture))
        << picture << " differs from the baseline's";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, BaselineCompatibility, ::testing::ValuesIn(commands()),
                         [](const ::testing::TestParamInfo<Command>& info) { return info.param.name; });

}  // namespace
}  // namespace tessil::testing
