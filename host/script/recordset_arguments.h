// Recordset arguments of a call script: records in memory, an SQLite query or a PostgreSQL one.
#pragma once

#include <nlohmann/json.hpp>

#include "host/script/script_arguments.h"
#include "platform/runtime/variant.h"

namespace tessil::host {

/// Reads {"records":[[0,5],[1000,15]]} (in memory: each inner list one record's fields,
/// numbers a Long where integral and within 32 bits else a Double, strings, null as Null),
/// {"sqlite":"PATH","sql":"SELECT ..."} or {"postgresql":"CONNINFO","sql":"SELECT ..."} into
/// a recordset object. Returns false for an object of another kind; a malformed one is a
/// MalformedLine. Opening a database that fails raises its error (3146).
bool readRecordsetArgument(const nlohmann::json& object, platform::Variant& out);

}  // namespace tessil::host
