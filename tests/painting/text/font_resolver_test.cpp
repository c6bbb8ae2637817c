// The font-match cache: used while fontconfig's configuration is unchanged, asked again when not.
#include "painting/text/font_resolver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

class FontCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user's configuration folder is one of the places the cache watches.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) saved_ = old;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  // A new resolver, as a new run makes: the file that shows the control's font, and whether
  // fontconfig had to be asked.
  std::pair<FontFile, bool> resolveInNewRun() {
    FontResolver resolver(cacheFile);
    const FontFile file = resolver.resolve(platform::Font{});
    return {file, resolver.askedFontconfig()};
  }

  testing::TemporaryFolder config, cache;
  std::filesystem::path cacheFile = cache.path() / "tessil" / "font-matches.json";
  std::optional<std::string> saved_;
};

TEST_F(FontCache, ASecondRunTakesTheMatchFromTheCacheWithoutAskingFontconfig) {
  const auto [first, askedFirst] = resolveInNewRun();
  EXPECT_TRUE(askedFirst);
  EXPECT_TRUE(std::filesystem::exists(cacheFile));
  EXPECT_FALSE(first.path.empty());
  const auto [second, askedSecond] = resolveInNewRun();
  EXPECT_FALSE(askedSecond);
  EXPECT_EQ(second, first);
}

TEST_F(FontCache, AChangedConfigurationOrADamagedCacheIsAskedAgain) {
  resolveInNewRun();
  // A user configuration appears where there was none.
  std::filesystem::create_directories(config.path() / "fontconfig");
  EXPECT_TRUE(resolveInNewRun().second);
  EXPECT_FALSE(resolveInNewRun().second);

  std::ofstream(cacheFile, std::ios::trunc) << "{\"version\": 1, \"stamps\": [";
  const auto [file, asked] = resolveInNewRun();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(file.path.empty());
  EXPECT_FALSE(resolveInNewRun().second);
}

TEST_F(FontCache, FilesWrittenIntoTheHomeFolderKeepTheCache) {
  testing::TemporaryFolder home;
  const char* old = std::getenv("HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("HOME", home.path().c_str(), 1);
  // fontconfig looks for ~/.fonts and ~/.fonts.conf: the home folder is a font folder's parent.
  resolveInNewRun();
  std::ofstream(home.path() / "snapshot.png") << "a picture the run wrote";
  std::filesystem::create_directories(home.path() / "out");
  const bool asked = resolveInNewRun().second;
  // A font folder that appears there is a change of the fonts.
  std::filesystem::create_directories(home.path() / ".fonts");
  const bool askedAfterFonts = resolveInNewRun().second;
  if (saved)
    setenv("HOME", saved->c_str(), 1);
  else
    unsetenv("HOME");
  EXPECT_FALSE(asked);
  EXPECT_TRUE(askedAfterFonts);
}

TEST_F(FontCache, ACacheThatCannotBeWrittenIsPassedOver) {
  std::ofstream(cache.path() / "tessil") << "a file where the folder would be";
  const auto [file, asked] = resolveInNewRun();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(file.path.empty());
  EXPECT_TRUE(resolveInNewRun().second);
}

}  // namespace
}  // namespace tessil::host
