// Parsing JSON with a bound on its nesting.
#include "platform/component/bounded_json.h"

namespace tessil::platform {

namespace {

// The deepest nesting of objects and arrays in `text`, counting brackets outside strings; a
// text that is not JSON may count otherwise than a parser would, but never less deep than
// the part of it a parser reads before it stops.
int deepestNesting(std::string_view text) noexcept {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

BoundedJson parseBoundedJson(std::string_view text) {
  using nlohmann::json;
  BoundedJson read;
  // Within the bound, the parser needs no watching: a third quicker than one that calls back
  // on every value.
  if (deepestNesting(text) <= kMaxJsonDepth) {
    read.document = json::parse(text, nullptr, false);
    return read;
  }
  // The parser itself does not recurse; the callback sees each object and array as it opens
  // at `depth` (0 for the outermost) and drops those beyond the bound.
  const json::parser_callback_t bound = [&read](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      read.tooDeep = true;
      return false;
    }
    return true;
  };
  read.document = json::parse(text, bound, false);
  if (read.tooDeep) read.document = json(json::value_t::discarded);
  return read;
}

}  // namespace tessil::platform
