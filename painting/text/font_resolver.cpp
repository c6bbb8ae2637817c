// The font-match cache: reading, validating against time stamps, rewriting.
#include "painting/text/font_resolver.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "painting/text/file_stamp.h"
#include "painting/text/user_cache.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

constexpr int kCacheVersion = 1;
// Far more than the matches of every font a user has; a larger file is no cache of ours.
constexpr std::size_t kLargestCache = 4u << 20;

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// What fontconfig reads besides its files: a change of any of these makes another configuration.
std::string fontconfigEnvironment() {
  return environmentKey(
      {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
}

// A path's modification time in nanoseconds, or -1 when there is nothing there.
int64_t stampOf(const std::string& path) {
  const auto stamp = fileStamp(path);
  return stamp ? stamp->modified : -1;
}

// Where a user's own configuration would be: checked even while absent, so creating it counts.
std::vector<std::string> userConfigurationPlaces() {
  std::vector<std::string> places;
  const std::string home = environmentValue("HOME");
  const std::string config = environmentValue("XDG_CONFIG_HOME");
  const std::string configHome = !config.empty() ? config : (!home.empty() ? home + "/.config" : "");
  if (!configHome.empty()) places.push_back(configHome + "/fontconfig");
  if (!configHome.empty()) places.push_back(configHome + "/fontconfig/fonts.conf");
  if (!home.empty()) places.push_back(home + "/.fonts.conf");
  if (!home.empty()) places.push_back(home + "/.fonts");
  return places;
}

}  // namespace

std::optional<std::filesystem::path> fontCacheFile() { return userCacheFile("font-matches.json"); }

FontResolver::FontResolver(std::optional<std::filesystem::path> cacheFile) : cacheFile_(std::move(cacheFile)) {}

FontResolver::~FontResolver() = default;

FontResolver::Entry* FontResolver::find(const platform::Font& font) {
  if (!loaded_) load();
  for (Entry& entry : entries_)
    if (entry.name == font.name && entry.weight == font.weight && entry.italic == font.italic) return &entry;
  return nullptr;
}

void FontResolver::startMatcher() {
  if (matcher_) return;
  // The configuration is loaded now, so earlier answers may be stale: they are asked again.
  matcher_ = std::make_unique<FontMatcher>();
  entries_.clear();
}

FontFile FontResolver::resolve(const platform::Font& font) {
  if (const Entry* entry = find(font)) return entry->file;
  startMatcher();
  entries_.push_back({font.name, font.weight, font.italic, matcher_->match(font), false, {}});
  store();
  return entries_.back().file;
}

const std::vector<FontFile>& FontResolver::fallbacks(const platform::Font& font) {
  Entry* entry = find(font);
  if (entry && entry->fallbacksKnown) return entry->fallbacks;
  if (!matcher_) {
    startMatcher();
    entry = nullptr;
  }
  if (!entry) {
    resolve(font);
    entry = &entries_.back();
  }
  entry->fallbacks = matcher_->fallbacks(font);
  entry->fallbacksKnown = true;
  store();
  return entry->fallbacks;
}

void FontResolver::load() {
  loaded_ = true;
  if (!cacheFile_) return;
  try {
    const auto text = readCacheFile(*cacheFile_, kLargestCache);
    if (!text) return;
    const auto cache = nlohmann::json::parse(*text, nullptr, false);
    if (!cache.is_object() || cache.value("version", 0) != kCacheVersion ||
        cache.value("environment", std::string()) != fontconfigEnvironment())
      return;
    for (const auto& stamp : cache.at("stamps"))
      if (stampOf(stamp.at(0).get<std::string>()) != stamp.at(1).get<int64_t>()) return;
    std::vector<Entry> entries;
    for (const auto& match : cache.at("matches")) {
      Entry entry{
          platform::fromUtf8(match.at("name").get<std::string>()),
          match.at("weight").get<int>(),
          match.at("italic").get<bool>(),
          {match.at("file").get<std::string>(), match.at("index").get<int>(), match.at("family").get<std::string>()},
          false,
          {}};
      // The fallbacks are asked for only when a text needs them, so a match may lack them.
      if (const auto found = match.find("fallbacks"); found != match.end()) {
        entry.fallbacksKnown = true;
        for (const auto& face : *found)
          entry.fallbacks.push_back(
              {face.at(0).get<std::string>(), face.at(1).get<int>(), face.at(2).get<std::string>()});
      }
      entries.push_back(std::move(entry));
    }
    entries_ = std::move(entries);
  } catch (const std::exception&) {
    // A damaged cache is as good as none.
  }
}

void FontResolver::store() {
  if (!cacheFile_ || !matcher_) return;
  try {
    nlohmann::json stamps = nlohmann::json::array();
    auto files = matcher_->configurationFiles();
    const auto places = userConfigurationPlaces();
    files.insert(files.end(), places.begin(), places.end());
    // The fallbacks' own files are not stamped: a face added or removed changes its font
    // folder, and a line shaped in a face is kept only while that face keeps its stamp
    // (shaping_cache.h), so every picture of fonts seen before stats no more files.
    for (const Entry& entry : entries_) files.push_back(entry.file.path);
    for (const auto& file : files) stamps.push_back({file, stampOf(file)});
    nlohmann::json matches = nlohmann::json::array();
    for (const Entry& entry : entries_) {
      nlohmann::json match{{"name", platform::toUtf8(entry.name)},
                           {"weight", entry.weight},
                           {"italic", entry.italic},
                           {"file", entry.file.path},
                           {"index", entry.file.index},
                           {"family", entry.file.family}};
      if (entry.fallbacksKnown) {
        nlohmann::json faces = nlohmann::json::array();
        for (const FontFile& face : entry.fallbacks) faces.push_back({face.path, face.index, face.family});
        match["fallbacks"] = std::move(faces);
      }
      matches.push_back(std::move(match));
    }
    const nlohmann::json cache{
        {"version", kCacheVersion}, {"environment", fontconfigEnvironment()}, {"stamps", stamps}, {"matches", matches}};
    const std::string text = cache.dump(1);
    writeCacheFile(*cacheFile_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const std::exception&) {
    // Without a cache the next run asks fontconfig again; the picture is the same.
  }
}

}  // namespace tessil::host
