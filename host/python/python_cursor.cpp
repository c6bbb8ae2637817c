// Fetching a cursor's rows into a recordset.
#include "host/python/python_cursor.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "host/python/python_arguments.h"
#include "platform/recordsets/count_text.h"
#include "platform/recordsets/kept_recordset.h"
#include "platform/recordsets/memory_recordset.h"
#include "platform/recordsets/recordset.h"
#include "platform/recordsets/recordset_sources.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::python {

namespace py = pybind11;

using platform::Variant;

namespace {

// Rows are fetched in batches, so the interpreter never holds the whole result at once.
constexpr int kBatchRows = 4096;

// Fallback for values with no variant of their own: Python's str() makes the text, which is then
// turned from UTF-8 into the runtime's UTF-16. An exception raised by the object's own __str__
// passes through to the caller.
Variant textOfObject(py::handle value) {
  return Variant::string(platform::fromUtf8(py::str(value).cast<std::string>()));
}

// The bytes a field's value holds besides its variant: a text's characters, a blob's bytes.
std::size_t fieldBytes(const Variant& value) {
  // size() counts UTF-16 units, so a text of 3 units counts as 6 bytes.
  if (value.type() == platform::VariantType::String) return value.asString().size() * sizeof(char16_t);
  // An object that is not a BinaryValue falls through and counts as 0, like a number or Null.
  if (value.type() == platform::VariantType::Object)
    if (const auto* binary = dynamic_cast<const platform::BinaryValue*>(value.asObject().get()))
      return binary->bytes().size();
  return 0;
}

bool isDecimal(py::handle value) {
  // The import runs on the first call alone. release() gives up ownership without dropping the
  // reference, so the class stays alive and no static destructor touches Python after the
  // interpreter has ended.
  static const py::handle decimal = py::object(py::module_::import("decimal").attr("Decimal")).release();
  return py::isinstance(value, decimal);
}

bool isTime(py::handle value) {
  // datetime.datetime needs no entry, since it is a subclass of date. The tuple is kept for the
  // life of the process, as the Decimal class is above.
  static const py::handle kinds = py::object(py::make_tuple(py::module_::import("datetime").attr("date"),
                                                            py::module_::import("datetime").attr("time"),
                                                            py::module_::import("datetime").attr("timedelta")))
                                      .release();
  return PyObject_IsInstance(value.ptr(), kinds.ptr()) == 1;
}

// Fields are named from 0 and rows from 1, so a datetime in the first column of the third row
// reads "field 0 of row 3 is a datetime.datetime". The type's module and qualified name come from
// the object itself.
[[noreturn]] void refuseTime(py::handle value, int32_t field, std::size_t row) {
  const py::handle type = reinterpret_cast<PyObject*>(Py_TYPE(value.ptr()));
  std::string message = platform::describeError(static_cast<int32_t>(platform::ErrorNumber::TypeMismatch));
  message.append(": field ").append(std::to_string(field)).append(" of row ").append(std::to_string(row));
  message.append(" is a ").append(py::str(type.attr("__module__")).cast<std::string>());
  message.append(".").append(py::str(type.attr("__qualname__")).cast<std::string>());
  message.append(", and a recordset's fields drawn are numbers (give a time as one, such as milliseconds)");
  platform::raiseError(platform::ErrorNumber::TypeMismatch, std::move(message));
}

}  // namespace

// Looks for the two attributes only; neither is called, so no row is consumed by asking.
bool isCursor(py::handle value) { return py::hasattr(value, "description") && py::hasattr(value, "fetchmany"); }

Variant fieldValueOf(py::handle value) {
  PyObject* object = value.ptr();
  if (object == Py_None) return Variant::null();
  // Must come before the integer test: Python's bool is a subclass of int, and True would
  // otherwise become the number 1.
  if (PyBool_Check(object)) return Variant::boolean(object == Py_True);
  if (PyLong_Check(object)) {
    const auto number = integerValue(object);
    // integerValue gives nothing for an int it cannot hold as a number; the digits are then kept
    // as text rather than lost.
    return number ? *number : textOfObject(value);
  }
  if (PyFloat_Check(object)) return Variant::real(PyFloat_AS_DOUBLE(object));
  if (PyUnicode_Check(object)) return Variant::string(platform::fromUtf8(value.cast<std::string>()));
  if (PyBytes_Check(object) || PyByteArray_Check(object) || PyMemoryView_Check(object)) {
    const std::string bytes = py::bytes(py::reinterpret_borrow<py::object>(value)).cast<std::string>();
    return Variant::object(std::make_shared<platform::BinaryValue>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }
  // Tested after the built-in types, so common values skip the isinstance call. The conversion
  // rounds to the nearest double, so digits beyond a double's precision are dropped.
  if (isDecimal(value)) return Variant::real(py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>());
  return textOfObject(value);
}

platform::ObjectRef recordsetOfCursor(py::handle cursor, std::span<const int32_t> drawn) {
  // A cursor gives its rows once: two draws fetching from it at the same time would each
  // get some of them. Only code holding the interpreter's lock reads or changes this.
  static std::set<PyObject*> beingRead;
  // Keyed by the object's identity. A refused draw raises here, before the guard below exists, so
  // it cannot remove the entry of the draw still reading.
  if (!beingRead.insert(cursor.ptr()).second)
    platform::raiseError(
        platform::ErrorNumber::RecordsetSourceError,
        "the cursor is being read by another draw; a cursor gives its rows once, to one draw at a time");
  // Removes the entry on every way out, exceptions from the cursor included; otherwise one failed
  // fetch would leave the cursor refused for good.
  struct Reading {
    PyObject* cursor;
    ~Reading() { beingRead.erase(cursor); }
  } reading{cursor.ptr()};

  // Rows are fetched before the description is read: a server-side cursor describes its
  // result only once the first rows have come. Rows past the most a draw reads are not
  // fetched, and no field or row set grows past what a draw could use.
  const platform::RecordLimits limits;
  std::vector<platform::MemoryRecordset::Row> rows;
  std::size_t heldBytes = 0;
  // Only an empty batch ends the loop, not a short one, as a cursor may hand out fewer rows than
  // asked for. With full batches, 5000 rows take three fetches: 4096, 904 and 0.
  for (;;) {
    const py::object batch = cursor.attr("fetchmany")(kBatchRows);
    bool any = false;
    for (const py::handle row : batch) {
      any = true;
      // Tested before the row is converted: exactly mostRecords rows are accepted, and the next
      // one raises.
      if (rows.size() >= limits.mostRecords)
        platform::raiseError(platform::ErrorNumber::Overflow, "Overflow: the cursor gives more than " +
                                                                  platform::countText(limits.mostRecords) +
                                                                  " records, the most a draw reads");
      platform::MemoryRecordset::Row values;
      for (const py::handle field : row) {
        // The count of values already stored is this field's ordinal, so the first is 0, matching
        // the numbering in `drawn`.
        const auto ordinal = static_cast<int32_t>(values.size());
        // A time in a field that is not drawn is let through, and fieldValueOf keeps it as text.
        // With the default empty `drawn`, no time is refused.
        if (std::find(drawn.begin(), drawn.end(), ordinal) != drawn.end() && isTime(field))
          refuseTime(field, ordinal, rows.size() + 1);
        values.push_back(fieldValueOf(field));
        const std::size_t bytes = fieldBytes(values.back());
        if (bytes > limits.mostFieldBytes)
          platform::raiseError(platform::ErrorNumber::Overflow,
                               "Overflow: field " + std::to_string(values.size() - 1) + " of record " +
                                   platform::countText(rows.size() + 1) + " holds " + platform::countText(bytes) +
                                   " bytes, more than the " + platform::countText(limits.mostFieldBytes) +
                                   " a field drawn may hold");
        // Each field costs at least its variant, even a Null, so many small rows reach the limit
        // too. The sum runs over the whole result, not per batch.
        heldBytes += sizeof(Variant) + bytes;
      }
      // Checked once per row, before the row is kept. The shift by 20 turns bytes into MiB for the
      // message.
      if (heldBytes > limits.mostKeptBytes)
        platform::raiseError(platform::ErrorNumber::OutOfMemory,
                             "Out of memory: the cursor's records take more than the " +
                                 platform::countText(limits.mostKeptBytes >> 20) + " MiB a recordset may keep");
      rows.push_back(std::move(values));
    }
    if (!any) break;
  }
  const py::object description = cursor.attr("description");
  // Without a description the first row's width decides, and with no rows either the recordset has
  // 0 fields.
  const std::size_t fieldCount = !description.is_none() ? py::len(description) : rows.empty() ? 0 : rows.front().size();
  // The count is narrowed to int16_t below; this test keeps that cast exact.
  if (fieldCount > static_cast<std::size_t>(std::numeric_limits<int16_t>::max()))
    platform::raiseError(platform::ErrorNumber::InvalidPropertyValue, "a recordset has at most 32767 fields");
  return platform::openRecordset(
      {.kind = "memory", .rows = std::move(rows), .fieldCount = static_cast<int16_t>(fieldCount)});
}

}  // namespace tessil::python
