// JSON argument reading for the call script.
#include "host/script/script_arguments.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "host/console/printable_text.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

using nlohmann::json;
using platform::ArrayBound;
using platform::DoubleArray;
using platform::Variant;

// JSON has no words for the non-finite numbers; they are swapped for marked strings before
// parsing and swapped back after.
constexpr std::string_view kMark = "\x01tessil-number:";
// The mark as it is written into the JSON text: a raw control character is not valid there.
constexpr std::string_view kEscapedMark = "\\u0001tessil-number:";

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

std::string markNonFinite(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out.push_back(c);
      if (c == '\\' && i + 1 < text.size())
        out.push_back(text[++i]);
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      out.push_back(c);
      continue;
    }
    const bool atWordStart = i == 0 || !isWordChar(text[i - 1]);
    bool replaced = false;
    for (std::string_view word : {"-Infinity", "Infinity", "NaN"}) {
      const std::size_t end = i + word.size();
      if (atWordStart && text.substr(i, word.size()) == word && (end >= text.size() || !isWordChar(text[end]))) {
        out += '"';
        out += kEscapedMark;
        out += word;
        out += '"';
        i = end - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(c);
  }
  return out;
}

void restoreNonFinite(json& value) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    if (s.rfind(kMark, 0) != 0) return;
    const std::string_view word = std::string_view(s).substr(kMark.size());
    const double number = word == "NaN"        ? std::numeric_limits<double>::quiet_NaN()
                          : word == "Infinity" ? std::numeric_limits<double>::infinity()
                                               : -std::numeric_limits<double>::infinity();
    value = number;
  } else if (value.is_array() || value.is_object()) {
    for (auto& element : value) restoreNonFinite(element);
  }
}

// Arrays have at most 60 dimensions, and a few levels more hold the object around one. Text
// nested deeper is refused before anything is built: restoring the non-finite numbers and
// describing an unknown object both recurse once per level.
constexpr std::size_t kMaxNesting = 64;

// Walks a JSON text without building anything: counts its values and the bytes of its strings,
// and stops at the first level nested deeper than kMaxNesting.
class ValueCounter : public nlohmann::json_sax<json> {
 public:
  std::size_t values = 0;
  std::size_t textBytes = 0;
  bool tooDeep = false;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t& text) override {
    textBytes += text.size();
    return value();
  }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& text) override {
    textBytes += text.size();
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const json::exception&) override { return false; }

 private:
  bool value() {
    ++values;
    return true;
  }
  bool open() {
    ++values;
    tooDeep = ++depth_ > kMaxNesting;
    return !tooDeep;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
};

// Bytes a value's tree may need at its peak, per value and per byte of text: the tree with the
// slack of its growing lists, as much again for the library to take it apart, and the variant
// the value becomes, with the UTF-16 copies a text makes on its way to an element.
constexpr std::size_t kBytesPerValue = 64;
constexpr std::size_t kBytesPerTextByte = 8;

// A tree that runs out of memory half-built cannot be taken apart (the library needs memory for
// that too), so the room a value needs is asked for at once, before any of it is built: a value
// that does not fit is error 7 with nothing to release.
void reserveRoom(const ValueCounter& counter) {
  constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
  if (counter.values > kLargest / 2 / kBytesPerValue || counter.textBytes > kLargest / 2 / kBytesPerTextByte)
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  const std::size_t bytes = counter.values * kBytesPerValue + counter.textBytes * kBytesPerTextByte;
  // A direct call of the allocation function, which the compiler may not leave out.
  void* room = ::operator new(bytes, std::nothrow);
  if (room == nullptr) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  ::operator delete(room);
}

// The shape of a nested list: one extent per level, every sibling list the same length.
// Mixed nesting is caught while filling.
constexpr std::size_t kMaxDimensions = 60;

void measureShape(const json& list, std::size_t depth, std::vector<std::size_t>& extents) {
  if (depth >= kMaxDimensions) throw MalformedLine("arrays have at most 60 dimensions");
  if (depth == extents.size())
    extents.push_back(list.size());
  else if (extents[depth] != list.size())
    throw MalformedLine("array rows differ in length");
  for (const auto& element : list) {
    if (element.is_array())
      measureShape(element, depth + 1, extents);
    else if (!element.is_number())
      throw MalformedLine("array elements must be numbers");
  }
}

void fill(const json& list, DoubleArray& array, std::vector<int32_t>& subscripts, std::size_t depth) {
  const auto& bound = array.bounds()[depth];
  for (std::size_t i = 0; i < list.size(); ++i) {
    subscripts[depth] = bound.lower + static_cast<int32_t>(i);
    const auto& element = list[i];
    if (depth + 1 < subscripts.size()) {
      if (!element.is_array()) throw MalformedLine("array nesting differs");
      fill(element, array, subscripts, depth + 1);
    } else {
      if (!element.is_number()) throw MalformedLine("array nesting differs");
      array.at(subscripts) = element.get<double>();
    }
  }
}

Variant arrayVariant(const json& values, const std::vector<int32_t>& lowerBounds) {
  if (values.empty() && lowerBounds.empty()) return Variant::array(std::make_shared<DoubleArray>());
  std::vector<std::size_t> extents;
  measureShape(values, 0, extents);
  if (!lowerBounds.empty() && lowerBounds.size() != extents.size())
    throw MalformedLine("lbound needs one bound per dimension");
  std::vector<ArrayBound> bounds;
  for (std::size_t d = 0; d < extents.size(); ++d) {
    if (extents[d] == 0) throw MalformedLine("array dimensions cannot be empty");
    const int64_t lower = lowerBounds.empty() ? 1 : lowerBounds[d];
    const int64_t upper = lower + static_cast<int64_t>(extents[d]) - 1;
    if (upper > std::numeric_limits<int32_t>::max()) throw MalformedLine("array bound beyond 32 bits");
    bounds.push_back({static_cast<int32_t>(lower), static_cast<int32_t>(upper)});
  }
  auto array = std::make_shared<DoubleArray>(std::move(bounds));
  std::vector<int32_t> subscripts(extents.size());
  fill(values, *array, subscripts, 0);
  return Variant::array(std::move(array));
}

}  // namespace

void expectKeys(const json& object, std::initializer_list<const char*> keys, std::string_view what) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known)
      throw MalformedLine("unknown key in " + std::string(what) + ": " + printableText(key, kQuotedFieldLimit));
  }
}

namespace {

Variant variantOf(const json& value, const ObjectArgumentReader& readObject) {
  switch (value.type()) {
    case json::value_t::null:
      return Variant::object(nullptr);
    case json::value_t::boolean:
      return Variant::boolean(value.get<bool>());
    case json::value_t::string:
      return Variant::string(platform::fromUtf8(value.get<std::string>()));
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      if (value.is_number_unsigned() &&
          value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return Variant::real(value.get<double>());
      const auto n = value.get<int64_t>();
      if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
        return Variant::longInteger(static_cast<int32_t>(n));
      return Variant::real(static_cast<double>(n));
    }
    case json::value_t::number_float:
      return Variant::real(value.get<double>());
    case json::value_t::array:
      return arrayVariant(value, {});
    case json::value_t::object: {
      if (value.contains("values")) {
        expectKeys(value, {"values", "lbound"}, "an array argument");
        std::vector<int32_t> lower;
        if (value.contains("lbound")) {
          for (const auto& b : value["lbound"]) {
            if (!b.is_number_integer()) throw MalformedLine("lbound must hold integers");
            const auto l = b.get<int64_t>();
            if (l < std::numeric_limits<int32_t>::min() || l > std::numeric_limits<int32_t>::max())
              throw MalformedLine("lbound beyond 32 bits");
            lower.push_back(static_cast<int32_t>(l));
          }
        }
        if (!value["values"].is_array()) throw MalformedLine("values must be a list");
        if (lower.empty() && value["values"].empty()) return Variant::array(std::make_shared<DoubleArray>());
        return arrayVariant(value["values"], lower);
      }
      Variant out;
      if (readObject && readObject(value, out)) return out;
      throw MalformedLine("unknown object argument: " + printableText(value.dump(), kQuotedFieldLimit));
    }
    default:
      break;
  }
  throw MalformedLine("unsupported argument: " + printableText(value.dump(), kQuotedFieldLimit));
}

}  // namespace

std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    const std::size_t start = i;
    int depth = 0;
    bool inString = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (inString) {
        if (c == '\\')
          ++i;
        else if (c == '"')
          inString = false;
      } else if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        --depth;
      } else if (depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
        break;
      }
    }
    if (inString) throw MalformedLine("unterminated string");
    if (depth != 0) throw MalformedLine("unbalanced brackets");
    parts.emplace_back(text.substr(start, i - start));
  }
  return parts;
}

json parseArgumentJson(std::string_view text) {
  try {
    const std::string marked = markNonFinite(text);
    ValueCounter counter;
    const bool wellFormed = json::sax_parse(marked, &counter);
    if (counter.tooDeep) throw MalformedLine("arrays and objects nest at most 64 levels deep");
    if (!wellFormed) throw MalformedLine("not a JSON value: " + std::string(text));
    reserveRoom(counter);
    json value = json::parse(marked, nullptr, false);
    if (value.is_discarded()) throw MalformedLine("not a JSON value: " + std::string(text));
    restoreNonFinite(value);
    return value;
  } catch (const std::bad_alloc&) {
    // What was built is released on the way here, so the error itself can be made.
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
}

Variant argumentVariant(const json& value, const ObjectArgumentReader& readObject) {
  try {
    return variantOf(value, readObject);
  } catch (const std::bad_alloc&) {
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
}

}  // namespace tessil::host
