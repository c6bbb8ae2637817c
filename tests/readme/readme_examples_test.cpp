// The README's examples as a user runs them: every ```sh block from a folder laid out as the
// repository root, its output compared with the ```text block after it, and the pictures it
// writes read back and measured.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/program_run.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"
#include "tests/support/xvfb_server.h"

namespace tessil::testing {
namespace {

namespace fs = std::filesystem;

struct Picture {
  std::string path;
  int width = 0;
  int height = 0;
};

struct Example {
  int line = 0;  // where the block starts in the README, for the messages
  std::string script;
  std::optional<std::string> expectedOutput;
  std::vector<Picture> pictures;
};

// "PATH WxH, PATH WxH" from a pictures comment.
std::vector<Picture> picturesOf(const std::string& list) {
  std::vector<Picture> pictures;
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    std::istringstream words(item);
    Picture picture;
    std::string size;
    char cross = 0;
    words >> picture.path >> size;
    std::istringstream dimensions(size);
    dimensions >> picture.width >> cross >> picture.height;
    if (!picture.path.empty()) pictures.push_back(picture);
  }
  return pictures;
}

// The blocks the README's own convention (its first comment) says run, with what follows them.
std::vector<Example> readmeExamples(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto blockAt = [&](std::size_t& i) {
    std::string body;
    for (++i; i < lines.size() && lines[i] != "```"; ++i) body += lines[i] + "\n";
    ++i;
    return body;
  };
  const auto skipBlank = [&](std::size_t& i) {
    while (i < lines.size() && lines[i].empty()) ++i;
  };
  std::vector<Example> examples;
  for (std::size_t i = 0; i < lines.size();) {
    if (lines[i] != "```sh") {
      ++i;
      continue;
    }
    Example example;
    example.line = static_cast<int>(i) + 1;
    example.script = blockAt(i);
    std::size_t next = i;
    skipBlank(next);
    if (next < lines.size() && lines[next] == "```text") {
      example.expectedOutput = blockAt(next);
      i = next;
      skipBlank(next);
    }
    const std::string opening = "<!-- pictures:";
    if (next < lines.size() && lines[next].rfind(opening, 0) == 0) {
      const auto close = lines[next].find("-->");
      example.pictures = picturesOf(lines[next].substr(opening.size(), close - opening.size()));
      i = next + 1;
    }
    examples.push_back(std::move(example));
  }
  return examples;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The BMP and PNG pictures a run reports as "wrote PATH" (the decoder reads those two).
std::vector<std::string> picturesWritten(const std::string& output) {
  std::vector<std::string> paths;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("wrote ", 0) != 0) continue;
    const std::string path = line.substr(6);
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".bmp" || extension == ".png") paths.push_back(path);
  }
  return paths;
}

TEST(ReadmeExamples, EveryShellBlockRunsAsWrittenAndPrintsWhatTheReadmeShows) {
  const auto examples = readmeExamples(fileText(TESSIL_SOURCE_DIR "/README.md"));
  ASSERT_GE(examples.size(), 5u) << "the README's sh blocks were not found";

  // The repository root after scripts/main: the build, the examples and scripts, and out/.
  TemporaryFolder root;
  fs::create_directory_symlink(TESSIL_BINARY_DIR, root.path() / "build");
  fs::create_directory_symlink(TESSIL_SOURCE_DIR "/examples", root.path() / "examples");
  fs::create_directory_symlink(TESSIL_SOURCE_DIR "/scripts", root.path() / "scripts");
  fs::create_directory(root.path() / "out");
  ProgramSettings settings;
  settings.folder = root.path().string();
  settings.environment["XDG_CACHE_HOME"] = root.file("cache");

  // PostgreSQL examples get a schema of this test on the test server, first on their path.
  std::optional<PostgresSession> session;
  if (const auto server = testServer()) {
    session.emplace(*server);
    settings.environment["TESSIL_TEST_POSTGRES"] = *server + " options='-csearch_path=" + session->schema() + "'";
  }
  std::string noDisplay;
  auto xvfb = XvfbServer::start(noDisplay);
  if (xvfb) settings.environment["DISPLAY"] = xvfb->display();

  for (const auto& example : examples) {
    SCOPED_TRACE("README.md:" + std::to_string(example.line) + ":\n" + example.script);
    if (!session && example.script.find("TESSIL_TEST_POSTGRES") != std::string::npos) {
      std::cout << "README.md:" << example.line << ": not run: no PostgreSQL server (run scripts/test)\n";
      continue;
    }
    if (!xvfb && example.script.find("--show") != std::string::npos) {
      std::cout << "README.md:" << example.line << ": not run: " << noDisplay << '\n';
      continue;
    }
    const auto run = runProgram("/bin/bash", {"-eu", "-o", "pipefail", "-c", example.script}, settings);
    EXPECT_EQ(run.status, 0) << run.err;
    if (example.expectedOutput) {
      EXPECT_EQ(run.out, *example.expectedOutput);
    }
    for (const auto& path : picturesWritten(run.out)) {
      EXPECT_TRUE(readImageFile(root.file(path))) << path << " does not decode";
    }
    for (const auto& picture : example.pictures) {
      const auto image = readImageFile(root.file(picture.path));
      ASSERT_TRUE(image) << picture.path << " is missing or does not decode";
      EXPECT_EQ(image->width, picture.width) << picture.path;
      EXPECT_EQ(image->height, picture.height) << picture.path;
    }
  }
}

}  // namespace
}  // namespace tessil::testing
