// The glyph cache's file: its format, its checks and its bound.
#include "painting/text/glyph_cache.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>

#include "painting/text/user_cache.h"

namespace tessil::host {

namespace {

constexpr char kMagic[8] = {'t', 'e', 's', 's', 'g', 'l', 'y', 'f'};
// Raised whenever what is kept, or how glyphs are measured or rasterized, changes.
constexpr uint32_t kFormat = 1;
// The file is read whole by every picture, so it is kept small: the glyphs of a few charts
// at a few scales. Past it only what the last run asked for is kept.
constexpr std::size_t kLargestFile = 256u << 10;

// What steers which FreeType the loader finds and how it rasterizes.
std::string steeringEnvironment() { return environmentKey({"LD_LIBRARY_PATH", "LD_PRELOAD", "FREETYPE_PROPERTIES"}); }

// FNV-1a over the file's body, so a damaged byte anywhere makes the file unused.
uint64_t checksum(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 1099511628211ull;
  return hash;
}

struct Damaged {};

// Numbers in the machine's own order: the file is this machine's, and one written elsewhere
// fails its checksum.
class Writer {
 public:
  template <typename Number>
  void number(Number value) {
    put(&value, sizeof value);
  }
  void text(const std::string& value) {
    number(static_cast<uint32_t>(value.size()));
    put(value.data(), value.size());
  }
  void stamped(const StampedFile& file) {
    text(file.path);
    number(static_cast<uint8_t>(file.stamp.has_value()));
    if (!file.stamp) return;
    for (const int64_t value :
         {file.stamp->size, file.stamp->modified, file.stamp->changed, file.stamp->inode, file.stamp->device})
      number(value);
  }
  void put(const void* data, std::size_t size) {
    if (size > 0) bytes.append(static_cast<const char*>(data), size);
  }
  std::string bytes;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  template <typename Number>
  Number number() {
    Number value;
    take(&value, sizeof value);
    return value;
  }
  // A count of items of at least `each` bytes, which the rest of the file must be able to hold.
  std::size_t count(std::size_t each) {
    const std::size_t n = number<uint32_t>();
    if (n > rest_.size() / each) throw Damaged{};
    return n;
  }
  std::string text() {
    const std::size_t size = count(1);
    std::string value(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return value;
  }
  StampedFile stamped() {
    StampedFile file{text(), std::nullopt};
    if (number<uint8_t>() == 0) return file;
    FileStamp& stamp = file.stamp.emplace();
    for (int64_t* value : {&stamp.size, &stamp.modified, &stamp.changed, &stamp.inode, &stamp.device})
      *value = number<int64_t>();
    return file;
  }
  void take(void* out, std::size_t size) {
    if (size > rest_.size()) throw Damaged{};
    if (size == 0) return;  // `out` may be an empty image's null
    std::memcpy(out, rest_.data(), size);
    rest_.remove_prefix(size);
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

void writeFace(Writer& out, const FaceSource& source, const FaceAnswers& face, bool images) {
  out.stamped(source.file);
  out.number(source.index);
  out.number(face.unitsPerEm);
  out.number(face.ascender);
  out.number(face.descender);
  out.number(static_cast<uint32_t>(face.glyphIndices.size()));
  for (const auto& [point, index] : face.glyphIndices) {
    out.number(static_cast<uint32_t>(point));
    out.number(index);
  }
  out.number(static_cast<uint32_t>(face.metrics.size()));
  for (const auto& [index, m] : face.metrics) {
    out.number(index);
    for (const int64_t value : {m.advance, m.left, m.right, m.bottom, m.top}) out.number(value);
    out.number(static_cast<uint8_t>(m.inked));
  }
  out.number(static_cast<uint32_t>(images ? face.images.size() : 0));
  if (!images) return;
  for (const auto& [key, image] : face.images) {
    out.number(key.size);
    out.number(key.index);
    for (const int32_t value : {image.left, image.top, image.width, image.rows}) out.number(value);
    out.put(image.coverage.data(), image.coverage.size());
  }
}

std::pair<FaceSource, FaceAnswers> readFace(Reader& in) {
  std::pair<FaceSource, FaceAnswers> read;
  auto& [source, face] = read;
  source.file = in.stamped();
  source.index = in.number<int32_t>();
  face.unitsPerEm = in.number<int64_t>();
  face.ascender = in.number<int64_t>();
  face.descender = in.number<int64_t>();
  if (face.unitsPerEm <= 0) throw Damaged{};
  for (std::size_t n = in.count(8); n > 0; --n) {
    const auto point = static_cast<char32_t>(in.number<uint32_t>());
    face.glyphIndices[point] = in.number<uint32_t>();
  }
  for (std::size_t n = in.count(45); n > 0; --n) {
    DesignMetrics& m = face.metrics[in.number<uint32_t>()];
    for (int64_t* value : {&m.advance, &m.left, &m.right, &m.bottom, &m.top}) *value = in.number<int64_t>();
    m.inked = in.number<uint8_t>() != 0;
  }
  for (std::size_t n = in.count(28); n > 0; --n) {
    ImageKey key;
    key.size = in.number<int64_t>();
    key.index = in.number<uint32_t>();
    GlyphImage image;
    for (int32_t* value : {&image.left, &image.top, &image.width, &image.rows}) *value = in.number<int32_t>();
    if (image.width < 0 || image.rows < 0 ||
        (image.width > 0 && static_cast<std::size_t>(image.rows) > in.rest().size() / image.width))
      throw Damaged{};
    image.coverage.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.rows));
    in.take(image.coverage.data(), image.coverage.size());
    face.images.insert_or_assign(key, std::move(image));
  }
  return read;
}

bool sameFace(const FaceSource& a, const FaceSource& b) { return a.file.path == b.file.path && a.index == b.index; }

}  // namespace

GlyphCache::GlyphCache(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

void GlyphCache::read() {
  read_ = true;
  if (!file_) return;
  const auto contents = readCacheFile(*file_, kLargestFile);
  if (!contents) return;
  try {
    Reader in(*contents);
    char magic[sizeof kMagic];
    in.take(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof magic) != 0 || in.number<uint32_t>() != kFormat) return;
    if (in.number<uint64_t>() != checksum(in.rest())) return;
    if (in.text() != steeringEnvironment()) return;
    std::vector<StampedFile> freetype;
    for (std::size_t n = in.count(5); n > 0; --n) freetype.push_back(in.stamped());
    if (freetype.empty() || freetype.front().path.empty() || !std::all_of(freetype.begin(), freetype.end(), unchanged))
      return;
    std::vector<std::pair<FaceSource, FaceAnswers>> faces;
    for (std::size_t n = in.count(1); n > 0; --n) faces.push_back(readFace(in));
    if (!in.rest().empty()) return;
    freetype_ = std::move(freetype);
    faces_ = std::move(faces);
  } catch (const Damaged&) {
    // A damaged cache is as good as none.
  } catch (const std::bad_alloc&) {
  }
}

std::optional<FaceAnswers> GlyphCache::find(const FaceSource& source) {
  if (!read_) read();
  const auto kept =
      std::find_if(faces_.begin(), faces_.end(), [&](const auto& face) { return sameFace(face.first, source); });
  if (kept == faces_.end()) return std::nullopt;
  std::optional<FaceAnswers> found;
  // Answers made from another file of that name are dropped, so they are not kept again.
  if (kept->first == source) found = std::move(kept->second);
  faces_.erase(kept);
  return found;
}

void GlyphCache::store(const std::vector<std::pair<FaceSource, const FaceAnswers*>>& faces,
                       const std::vector<StampedFile>& freetype) noexcept {
  if (!file_ || freetype.empty() || freetype.front().path.empty() || !freetype.front().stamp) return;
  try {
    if (!read_) read();
    // Answers read from the file came from the FreeType it names; should this run have
    // loaded another, what the faces hold is a mix, and none of it is kept.
    const bool mixed = !freetype_.empty() && freetype_ != freetype;
    // The faces kept before that this run did not use.
    std::vector<const std::pair<FaceSource, FaceAnswers>*> others;
    for (const auto& kept : faces_)
      if (std::none_of(faces.begin(), faces.end(), [&](const auto& used) { return sameFace(used.first, kept.first); }))
        others.push_back(&kept);
    const auto encode = [&](bool withOthers, bool images) {
      Writer body;
      body.text(steeringEnvironment());
      body.number(static_cast<uint32_t>(freetype.size()));
      for (const StampedFile& file : freetype) body.stamped(file);
      body.number(static_cast<uint32_t>(mixed ? 0 : faces.size() + (withOthers ? others.size() : 0)));
      if (!mixed) {
        for (const auto& [source, face] : faces) writeFace(body, source, *face, images);
        if (withOthers)
          for (const auto* kept : others) writeFace(body, kept->first, kept->second, images);
      }
      Writer file;
      file.put(kMagic, sizeof kMagic);
      file.number(kFormat);
      file.number(checksum(body.bytes));
      file.put(body.bytes.data(), body.bytes.size());
      return std::move(file.bytes);
    };
    std::string bytes = encode(true, true);
    if (bytes.size() > kLargestFile) bytes = encode(false, true);
    if (bytes.size() > kLargestFile) bytes = encode(false, false);
    if (bytes.size() > kLargestFile) return;
    writeCacheFile(*file_, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    // Without the cache the next run asks FreeType again; the picture is the same.
  }
}

std::optional<std::filesystem::path> glyphCacheBeside(const std::optional<std::filesystem::path>& fontMatches) {
  if (!fontMatches) return std::nullopt;
  return fontMatches->parent_path() / "glyphs.bin";
}

}  // namespace tessil::host
