// The shaping cache: reading, checking its stamps, rewriting.
#include "painting/text/shaping_cache.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "painting/text/user_cache.h"

namespace tessil::host {

namespace {

// Keeps shaped lines as JSON between runs. The first find() or add() loads the file, whose
// version, loader environment and HarfBuzz stamps must match before a line is parsed. find() then
// answers from memory once the line's faces prove unchanged, and a freshly shaped line comes in
// through add(). store() writes the lines back only after an add(). Stamps, faces and glyphs are
// positional arrays, so each writer and its reader must keep the same order.
constexpr int kVersion = 1;
// Far more than kMostLines lines of titles; a larger file is no cache of ours.
constexpr std::size_t kLargest = 4u << 20;

// Both variables can make the loader pick another HarfBuzz, so lines kept under other values are
// not used.
std::string loaderEnvironment() { return environmentKey({"LD_LIBRARY_PATH", "LD_PRELOAD"}); }

// A file without a stamp is written as its path and null, which stampFrom turns back into an
// absent stamp, so that state survives the round trip.
nlohmann::json stampJson(const StampedFile& file) {
  if (!file.stamp) return {file.path, nullptr};
  const FileStamp& s = *file.stamp;
  return {file.path, {s.size, s.modified, s.changed, s.inode, s.device}};
}

StampedFile stampFrom(const nlohmann::json& json) {
  StampedFile file{json.at(0).get<std::string>(), std::nullopt};
  if (!json.at(1).is_null()) {
    const auto& s = json.at(1);
    file.stamp = FileStamp{s.at(0).get<int64_t>(), s.at(1).get<int64_t>(), s.at(2).get<int64_t>(),
                           s.at(3).get<int64_t>(), s.at(4).get<int64_t>()};
  }
  return file;
}

nlohmann::json faceJson(const FontFile& face) { return {face.path, face.index, face.family}; }

FontFile faceFrom(const nlohmann::json& json) {
  return {json.at(0).get<std::string>(), json.at(1).get<int>(), json.at(2).get<std::string>()};
}

}  // namespace

ShapingCache::ShapingCache(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

void ShapingCache::read() {
  // Set before anything can fail, so a missing or damaged file is tried once and not again at each
  // lookup.
  read_ = true;
  if (!file_) return;
  try {
    const auto text = readCacheFile(*file_, kLargest);
    if (!text) return;
    // With exceptions off, malformed text gives a discarded value, which fails the is_object test
    // below; a missing version reads as 0 and is refused too.
    const auto cache = nlohmann::json::parse(*text, nullptr, false);
    if (!cache.is_object() || cache.value("version", 0) != kVersion ||
        cache.value("environment", std::string()) != loaderEnvironment())
      return;
    // One changed stamp drops every line, since another HarfBuzz could shape any of them
    // differently.
    for (const auto& file : cache.at("harfbuzz"))
      if (!unchanged(stampFrom(file))) return;
    // Filled aside and moved into lines_ only at the end: an entry that throws halfway leaves the
    // cache empty, not partly loaded.
    std::vector<Line> lines;
    for (const auto& entry : cache.at("lines")) {
      Line line;
      line.key = entry.at("key").get<std::string>();
      for (const auto& face : entry.at("chain")) line.chain.push_back(faceFrom(face));
      for (const auto& face : entry.at("faces")) line.faces.push_back(stampFrom(face));
      line.shaped.lineFace = faceFrom(entry.at("lineFace"));
      line.shaped.text = entry.at("text").get<std::string>();
      for (const auto& r : entry.at("runs")) {
        ShapedRun run;
        run.font = faceFrom(r.at("face"));
        run.start = r.at("start").get<uint32_t>();
        run.ownStyle = r.at("ownStyle").get<bool>();
        run.weight = r.at("weight").get<int>();
        run.italic = r.at("italic").get<bool>();
        run.unitsPerEm = r.at("unitsPerEm").get<int64_t>();
        run.advance = r.at("advance").get<int64_t>();
        run.rightToLeft = r.at("rightToLeft").get<bool>();
        run.text = r.at("text").get<std::string>();
        for (const auto& g : r.at("glyphs"))
          run.glyphs.push_back(
              {g.at(0).get<uint32_t>(), g.at(1).get<int64_t>(), g.at(2).get<int64_t>(), g.at(3).get<uint32_t>()});
        // ShapedRun::scale divides by this value; a zero or negative one rejects the whole file.
        if (run.unitsPerEm <= 0) return;
        line.shaped.runs.push_back(std::move(run));
      }
      lines.push_back(std::move(line));
    }
    lines_ = std::move(lines);
  } catch (const std::exception&) {
    // A damaged cache is as good as none.
  }
}

std::optional<ShapedText> ShapingCache::find(const std::string& key, const std::vector<FontFile>& chain) {
  if (!read_) read();
  for (Line& line : lines_) {
    if (line.key != key || line.chain != chain) continue;
    if (!std::all_of(line.faces.begin(), line.faces.end(), unchanged)) return std::nullopt;
    // Marks the line for store() to put first, but leaves changed_ alone: a run with hits only
    // does not rewrite the file.
    line.used = true;
    return line.shaped;
  }
  return std::nullopt;
}

void ShapingCache::add(const std::string& key, const std::vector<FontFile>& chain, const ShapedText& shaped) {
  if (!read_) read();
  // Removes the older line for this key and chain, perhaps a stale one, which find() would
  // otherwise meet first.
  std::erase_if(lines_, [&](const Line& line) { return line.key == key && line.chain == chain; });
  Line line{key, chain, {}, shaped, true};
  // Each character took the first face of the chain that shows it: the faces up to the last
  // one taken decided the line, and any change of theirs may change it.
  std::size_t last = 0;
  // With chain A, B, C and runs in A and C, last is 2 and all three are stamped; with runs in A
  // alone, only A is. No match leaves 0, so the first face is still stamped.
  for (const ShapedRun& run : shaped.runs)
    for (std::size_t i = 0; i < chain.size(); ++i)
      if (chain[i] == run.font) last = std::max(last, i);
  std::set<std::string> faces;
  for (std::size_t i = 0; i <= last && i < chain.size(); ++i)
    if (faces.insert(chain[i].path).second) line.faces.push_back(stampedNow(chain[i].path));
  lines_.push_back(std::move(line));
  changed_ = true;
}

void ShapingCache::store(const std::vector<StampedFile>& harfbuzz) noexcept {
  if (!file_ || !changed_) return;
  try {
    // This run's lines first, then the others, as far as the bound allows.
    std::stable_partition(lines_.begin(), lines_.end(), [](const Line& line) { return line.used; });
    nlohmann::json lines = nlohmann::json::array();
    // With 300 lines, 10 of them used, the 10 and the first 246 others are written.
    for (std::size_t i = 0; i < lines_.size() && i < kMostLines; ++i) {
      const Line& line = lines_[i];
      nlohmann::json chain = nlohmann::json::array(), faces = nlohmann::json::array(), runs = nlohmann::json::array();
      for (const FontFile& face : line.chain) chain.push_back(faceJson(face));
      for (const StampedFile& face : line.faces) faces.push_back(stampJson(face));
      for (const ShapedRun& run : line.shaped.runs) {
        nlohmann::json glyphs = nlohmann::json::array();
        for (const ShapedGlyph& g : run.glyphs) glyphs.push_back({g.index, g.x, g.y, g.cluster});
        runs.push_back({{"face", faceJson(run.font)},
                        {"start", run.start},
                        {"ownStyle", run.ownStyle},
                        {"weight", run.weight},
                        {"italic", run.italic},
                        {"unitsPerEm", run.unitsPerEm},
                        {"advance", run.advance},
                        {"rightToLeft", run.rightToLeft},
                        {"text", run.text},
                        {"glyphs", std::move(glyphs)}});
      }
      lines.push_back({{"key", line.key},
                       {"chain", std::move(chain)},
                       {"faces", std::move(faces)},
                       {"lineFace", faceJson(line.shaped.lineFace)},
                       {"text", line.shaped.text},
                       {"runs", std::move(runs)}});
    }
    nlohmann::json stamps = nlohmann::json::array();
    for (const StampedFile& file : harfbuzz) stamps.push_back(stampJson(file));
    const nlohmann::json cache{
        {"version", kVersion}, {"environment", loaderEnvironment()}, {"harfbuzz", stamps}, {"lines", lines}};
    // dump() throws on text that is not valid UTF-8; that happens before the write, so the old
    // file then stays as it is.
    const std::string text = cache.dump();
    writeCacheFile(*file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const std::exception&) {
    // Without the cache the next run shapes again; the picture is the same.
  }
}

// Without a font-match file there is no path, and a cache built on that still serves lines within
// the run but reads and writes nothing.
std::optional<std::filesystem::path> shapingCacheBeside(const std::optional<std::filesystem::path>& fontMatches) {
  if (!fontMatches) return std::nullopt;
  return fontMatches->parent_path() / "shaped-lines.json";
}

}  // namespace tessil::host
