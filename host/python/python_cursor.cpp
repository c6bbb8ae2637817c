// Fetching a cursor's rows into a recordset.
#include "host/python/python_cursor.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "host/python/python_arguments.h"
#include "platform/recordsets/memory_recordset.h"
#include "platform/recordsets/recordset.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::python {

namespace py = pybind11;

using platform::Variant;

namespace {

// Rows are fetched in batches, so the interpreter never holds the whole result at once.
constexpr int kBatchRows = 4096;

Variant textOfObject(py::handle value) { return Variant::string(platform::fromUtf8(py::str(value).cast<std::string>())); }

bool isDecimal(py::handle value) {
  static const py::handle decimal = py::object(py::module_::import("decimal").attr("Decimal")).release();
  return py::isinstance(value, decimal);
}

bool isTime(py::handle value) {
  static const py::handle kinds = py::object(py::make_tuple(py::module_::import("datetime").attr("date"),
                                                            py::module_::import("datetime").attr("time"),
                                                            py::module_::import("datetime").attr("timedelta")))
                                      .release();
  return PyObject_IsInstance(value.ptr(), kinds.ptr()) == 1;
}

[[noreturn]] void refuseTime(py::handle value, int32_t field, std::size_t row) {
  const py::handle type = reinterpret_cast<PyObject*>(Py_TYPE(value.ptr()));
  const std::string name = py::str(type.attr("__module__")).cast<std::string>() + "." +
                           py::str(type.attr("__qualname__")).cast<std::string>();
  platform::raiseError(platform::ErrorNumber::TypeMismatch,
                       platform::describeError(static_cast<int32_t>(platform::ErrorNumber::TypeMismatch)) +
                           ": field " + std::to_string(field) + " of row " + std::to_string(row) + " is a " + name +
                           ", and the chart has no time axis (give it as a number, such as milliseconds)");
}

}  // namespace

bool isCursor(py::handle value) { return py::hasattr(value, "description") && py::hasattr(value, "fetchmany"); }

Variant fieldValueOf(py::handle value) {
  PyObject* object = value.ptr();
  if (object == Py_None) return Variant::null();
  if (PyBool_Check(object)) return Variant::boolean(object == Py_True);
  if (PyLong_Check(object)) {
    const auto number = integerValue(object);
    return number ? *number : textOfObject(value);
  }
  if (PyFloat_Check(object)) return Variant::real(PyFloat_AS_DOUBLE(object));
  if (PyUnicode_Check(object)) return Variant::string(platform::fromUtf8(value.cast<std::string>()));
  if (PyBytes_Check(object) || PyByteArray_Check(object) || PyMemoryView_Check(object)) {
    const std::string bytes = py::bytes(py::reinterpret_borrow<py::object>(value)).cast<std::string>();
    return Variant::object(std::make_shared<platform::BinaryValue>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }
  if (isDecimal(value)) return Variant::real(py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>());
  return textOfObject(value);
}

platform::ObjectRef recordsetOfCursor(py::handle cursor, std::span<const int32_t> drawn) {
  // Rows are fetched before the description is read: a server-side cursor describes its
  // result only once the first rows have come.
  std::vector<platform::MemoryRecordset::Row> rows;
  for (;;) {
    const py::object batch = cursor.attr("fetchmany")(kBatchRows);
    bool any = false;
    for (const py::handle row : batch) {
      any = true;
      platform::MemoryRecordset::Row values;
      for (const py::handle field : row) {
        const auto ordinal = static_cast<int32_t>(values.size());
        if (std::find(drawn.begin(), drawn.end(), ordinal) != drawn.end() && isTime(field))
          refuseTime(field, ordinal, rows.size() + 1);
        values.push_back(fieldValueOf(field));
      }
      rows.push_back(std::move(values));
    }
    if (!any) break;
  }
  const py::object description = cursor.attr("description");
  const std::size_t fieldCount = !description.is_none() ? py::len(description) : rows.empty() ? 0 : rows.front().size();
  if (fieldCount > static_cast<std::size_t>(std::numeric_limits<int16_t>::max()))
    platform::raiseError(platform::ErrorNumber::InvalidPropertyValue, "a recordset has at most 32767 fields");
  return std::make_shared<platform::MemoryRecordset>(static_cast<int16_t>(fieldCount), std::move(rows));
}

}  // namespace tessil::python
