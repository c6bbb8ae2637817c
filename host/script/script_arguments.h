// Turning the JSON arguments of a call-script line into variants.
#pragma once

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/variant.h"

namespace tessil::host {

/// A line the call script cannot read; the message says what is wrong.
class MalformedLine : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Splits the argument text into one text per JSON value (separated by blanks).
std::vector<std::string> splitArguments(std::string_view text);

/// Reads one JSON value, accepting NaN, Infinity and -Infinity wherever a number may stand.
/// A value too large for memory is the runtime's error 7, like any allocation that fails.
nlohmann::json parseArgumentJson(std::string_view text);

/// Raises MalformedLine "unknown key in WHAT: KEY" for the first key of `object` that is
/// not one of `keys`.
void expectKeys(const nlohmann::json& object, std::initializer_list<const char*> keys, std::string_view what);

/// Makes a variant of an object argument ({"records": ...} and the like); returns false
/// when the object is not of a kind it knows.
using ObjectArgumentReader = std::function<bool(const nlohmann::json& object, platform::Variant& out)>;

/// The variant a JSON argument stands for: a number (a 32-bit integer where it is one, else
/// a double), a string, true/false, null (no object), a nested list (an array of doubles
/// with lower bounds 1, the outer list the first subscript; [] is an array never
/// allocated), {"lbound":[...],"values":...} for other lower bounds (no other key), or an
/// object that `readObject` knows. A variant too large for memory is error 7.
platform::Variant argumentVariant(const nlohmann::json& value, const ObjectArgumentReader& readObject = {});

}  // namespace tessil::host
