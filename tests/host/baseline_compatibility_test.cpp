// A chart drawn with none of the newer members is the chart a build from before them drew:
// the demo, the README's commands and a seeded set of tables give the same status, output
// and plot-surface bitmaps, byte for byte, and the same whole-control SVG once its text
// elements are left out, with the same texts in the same order (how the painter sets text
// is its own: one size for an axis's labels, their gaps, the title centred and broken into
// lines). The baseline's answers are recorded in baseline_answers.txt; a baseline build that
// TESSIL_BASELINE_BUILD names (in the environment, else as the build was configured) is run
// as well, its PNG and PDF pictures compared too where TESSIL_BASELINE_SAME_PAINTER is 1,
// for a baseline whose painter is this build's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
      {"DemoPressureSvg",
       {"demo", "--col", "presion", "-o", "out/p.bmp", "--snapshot", "out/p.svg"},
       "",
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
      {"ReadmeHumidityPdf",
       {"table", "examples/readings.csv", "--col", "humedad", "--snapshot", "out/humidity.pdf"},
       "",
       {"out/humidity.pdf"}},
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
  const Seeded seeded[] = {{1, 0, 1},      {2, -3, 0.5},  {17, 0, 1e-6}, {500, 1e6, 1000},
                           {3000, -50, 3}, {32767, 0, 1}, {200, 0, 1e9}, {64, -1e-3, 1e-4}};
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

// What one build answers to a command: its status and output, the plot-surface bitmaps it
// wrote, and its whole-control picture as an SVG without the text elements, with the texts
// they held (the painter's typography is its own; everything else is the contract).
struct Answers {
  std::map<std::string, std::string> items;  // name -> contents
};

Answers answer(const std::string& program, const Command& command, bool samePainterPictures) {
  TemporaryFolder folder;
  const fs::path root = folder.path();
  fs::copy(fs::path(TESSIL_SOURCE_DIR) / "examples", root / "examples", fs::copy_options::recursive);
  fs::create_directories(root / "out");
  ProgramSettings settings;
  settings.folder = root.string();
  settings.input = command.input;
  // Each build in its own registry and cache, so neither meets the other's library or glyphs.
  settings.environment = {{"TESSIL_REGISTRY", (root / "registry.json").string()},
                          {"XDG_CACHE_HOME", (root / "cache").string()}};
  Answers answers;
  if (std::any_of(command.pictures.begin(), command.pictures.end(), paintedByThePainter)) {
    const ProgramRun svg = runProgram(program, asSvgSnapshot(command.arguments), settings);
    if (svg.status == 0) {
      const auto [drawing, texts] = splitText(contents(root / "out/compared-snapshot.svg"));
      answers.items["svg drawing"] = drawing;
      std::string joined;
      for (const std::string& text : texts) joined += text + '\n';
      answers.items["svg texts"] = joined;
    }
    fs::remove(root / "out/compared-snapshot.svg");
  }
  const ProgramRun run = runProgram(program, command.arguments, settings);
  answers.items["status"] = std::to_string(run.status);
  answers.items["out"] = run.out;
  answers.items["err"] = run.err;
  for (const std::string& picture : command.pictures) {
    if (paintedByThePainter(picture) && !samePainterPictures) continue;
    // A chart the control refuses (a single point divides by a zero range) writes no
    // picture in either build.
    answers.items[picture] = fs::exists(root / picture) ? contents(root / picture) : std::string("(none)");
  }
  return answers;
}

// FNV-1a, 64 bits: the recorded answers are fingerprints, so the file stays small.
std::string fingerprint(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The answers a build from before the newer members gave, recorded in
// tests/host/baseline_answers.txt, one "COMMAND ITEM FINGERPRINT" a line.
std::map<std::string, std::string> recordedAnswers(const std::string& command) {
  std::map<std::string, std::string> recorded;
  std::ifstream in(fs::path(TESSIL_SOURCE_DIR) / "tests/host/baseline_answers.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto first = line.find(' '), last = line.rfind(' ');
    if (first == std::string::npos || first == last || line.substr(0, first) != command) continue;
    recorded[line.substr(first + 1, last - first - 1)] = line.substr(last + 1);
  }
  return recorded;
}

class BaselineCompatibility : public ::testing::TestWithParam<Command> {};

// This build answers as the recorded baseline did. Where a baseline build is named, it is run
// too and compared whole (with TESSIL_BASELINE_RECORD=FILE, its answers are appended to FILE,
// which is how baseline_answers.txt was made).
TEST_P(BaselineCompatibility, GivesTheBaselinesOutputAndPictures) {
  const Command& command = GetParam();
  const std::string baseline = baselineProgram();
  if (const char* record = std::getenv("TESSIL_BASELINE_RECORD"); record != nullptr && !baseline.empty()) {
    std::ofstream out(record, std::ios::app);
    for (const auto& [item, value] : answer(baseline, command, false).items)
      out << command.name << ' ' << item << ' ' << fingerprint(value) << '\n';
  }
  const Answers ours = answer(curvettaProgram(), command, false);
  const auto recorded = recordedAnswers(command.name);
  ASSERT_FALSE(recorded.empty()) << command.name << " has no recorded answers";
  EXPECT_EQ(recorded.size(), ours.items.size()) << command.name;
  for (const auto& [item, value] : ours.items) {
    const auto it = recorded.find(item);
    ASSERT_NE(it, recorded.end()) << command.name << ": " << item << " was not recorded";
    EXPECT_EQ(fingerprint(value), it->second) << command.name << ": " << item << " differs from the baseline's"
                                              << (item == "out" || item == "err" ? ":\n" + value : "");
  }

  if (baseline.empty()) return;
  const Answers theirs = answer(baseline, command, samePainter());
  const Answers again = samePainter() ? answer(curvettaProgram(), command, true) : ours;
  for (const auto& [item, value] : theirs.items) {
    const auto it = again.items.find(item);
    ASSERT_NE(it, again.items.end()) << item;
    EXPECT_TRUE(it->second == value) << command.name << ": " << item << " differs from the baseline build's";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, BaselineCompatibility, ::testing::ValuesIn(commands()),
                         [](const ::testing::TestParamInfo<Command>& info) { return info.param.name; });

}  // namespace
}  // namespace tessil::testing
