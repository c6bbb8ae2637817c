// DB-API 2 cursors as recordsets the control reads through the dispatch interface.
#pragma once

#include <cstdint>
#include <span>

#include <pybind11/pybind11.h>

#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

namespace tessil::python {

/// True for an object that reads like a DB-API 2 cursor: it has `description` and `fetchmany`.
bool isCursor(pybind11::handle value);

/// The rows of the query `cursor` has executed, fetched to the end, as a recordset of the
/// same rows in the same order: moves and field reads then fail as any recordset's do (3021
/// without records, 3265 for an ordinal with no field, 94 and 13 from the conversions). A
/// cursor with no result (no query run, or one that returns no rows) gives a recordset without
/// records or fields where the cursor hands out no rows for it (sqlite3); an exception the
/// cursor raises while rows are fetched (psycopg2's "no results to fetch" among them) goes
/// on as it is.
/// A time (datetime, date, time, timedelta) in one of the `drawn` fields is error 13
/// naming its type, field and row: a recordset's fields drawn are numbers (x in
/// milliseconds even on a time axis), and its text would only fail later without saying why.
platform::ObjectRef recordsetOfCursor(pybind11::handle cursor, std::span<const int32_t> drawn = {});

/// A field value as a recordset holds it: None is Null, bool a Boolean, int a Long where it
/// fits in 32 bits (else a Double, or the digits as text beyond the double range), float and
/// Decimal a Double, str a String, bytes a binary value; any other value its text, as
/// databases hand out values of types with no variant of their own.
platform::Variant fieldValueOf(pybind11::handle value);

}  // namespace tessil::python
