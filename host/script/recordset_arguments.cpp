// Making recordsets of the call script's object arguments.
#include "host/script/recordset_arguments.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/recordsets/memory_recordset.h"
#include "platform/recordsets/recordset_sources.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

using nlohmann::json;
using platform::Variant;

// Turns one JSON field into a Variant. JSON null becomes Null here, whereas variantOf makes a
// top-level null argument an empty object reference.
Variant fieldValue(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return Variant::null();
    case json::value_t::string:
      return Variant::string(platform::fromUtf8(value.get<std::string>()));
    case json::value_t::boolean:
      return Variant::boolean(value.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: {
      const double number = value.get<double>();
      // The value decides the type, not its spelling: 5 and 5.0 both become Long 5, while 2.5 and
      // 3000000000 stay Double. The range is tested before the cast, since converting an
      // out-of-range double to int32_t is undefined. NaN and the infinities, which
      // restoreNonFinite puts back as floats, also end up as Double.
      if (std::isfinite(number) && std::trunc(number) == number && number >= std::numeric_limits<int32_t>::min() &&
          number <= std::numeric_limits<int32_t>::max())
        return Variant::longInteger(static_cast<int32_t>(number));
      return Variant::real(number);
    }
    default:
      break;
  }
  // Nested lists and objects end up here.
  throw MalformedLine("a record's fields are numbers, strings, true/false or null");
}

// The first record sets the width that later ones must match. An empty list passes and opens a
// recordset without rows.
Variant memoryRecordset(const json& records) {
  if (!records.is_array()) throw MalformedLine("records must be a list of records");
  std::vector<platform::MemoryRecordset::Row> rows;
  rows.reserve(records.size());
  for (const auto& record : records) {
    if (!record.is_array()) throw MalformedLine("each record is a list of fields");
    if (!rows.empty() && record.size() != rows.front().size())
      throw MalformedLine("every record must have the same number of fields");
    if (record.size() > static_cast<std::size_t>(std::numeric_limits<int16_t>::max()))
      throw MalformedLine("a record has at most 32767 fields");
    platform::MemoryRecordset::Row row;
    row.reserve(record.size());
    for (const auto& field : record) row.push_back(fieldValue(field));
    rows.push_back(std::move(row));
  }
  return Variant::object(platform::openRecordset({.kind = "memory", .rows = std::move(rows)}));
}

// A missing key and a value of another type give the same error, which names the key.
std::string text(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) throw MalformedLine(std::string(key) + " must be a string");
  return found->get<std::string>();
}

}  // namespace

// Writes `out` only on success. On false it is untouched, and variantOf reports the object as
// unknown; a recognised but malformed object throws instead. "records" is tried first, so adding
// "sql" to it is an unknown key.
bool readRecordsetArgument(const json& object, Variant& out) {
  if (object.contains("records")) {
    expectKeys(object, {"records"}, "a recordset argument");
    out = memoryRecordset(object["records"]);
    return true;
  }
  // A database by the key of its source's kind.
  for (const auto& source : platform::recordsetSources()) {
    const std::string kind(source.kind);
    if (!source.database || !object.contains(kind)) continue;
    platform::RecordsetDescription description{.kind = kind};
    if (source.checksRoles) {
      // The role key is accepted only for sources that check roles; for others expectKeys rejects
      // it as unknown. When it is absent, the description keeps its default.
      expectKeys(object, {kind.c_str(), "sql", "allow_privileged_role"}, "a recordset argument");
      if (const auto allow = object.find("allow_privileged_role"); allow != object.end()) {
        if (!allow->is_boolean()) throw MalformedLine("allow_privileged_role must be true or false");
        description.allowPrivilegedRole = allow->get<bool>();
      }
    } else {
      expectKeys(object, {kind.c_str(), "sql"}, "a recordset argument");
    }
    // Both texts are read before the source is opened, so a malformed argument never reaches the
    // database.
    description.location = text(object, kind.c_str());
    description.statement = text(object, "sql");
    out = Variant::object(platform::openRecordset(std::move(description)));
    return true;
  }
  return false;
}

}  // namespace tessil::host
