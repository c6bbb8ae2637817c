// Parsing JSON with a bound on its nesting.
#include "platform/component/bounded_json.h"

namespace tessil::platform {

BoundedJson parseBoundedJson(std::string_view text) {
  using nlohmann::json;
  BoundedJson read;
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
