// JSON documents of the component model (registry, type libraries), read with their nesting bounded.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace tessil::platform {

/// Deeper than any document of the component model nests. Walking, comparing and writing a
/// document recurse once a level, so a document nested deeper than this is refused rather
/// than let a crafted file exhaust the stack (or, written back indented, the memory).
inline constexpr int kMaxJsonDepth = 64;

/// What reading a document gave.
struct BoundedJson {
  /// The document; discarded when the text is not JSON or nests too deeply.
  nlohmann::json document;
  /// True when the text nests deeper than kMaxJsonDepth.
  bool tooDeep = false;
};

/// Parses `text`. Levels beyond kMaxJsonDepth are not even built.
BoundedJson parseBoundedJson(std::string_view text);

}  // namespace tessil::platform
