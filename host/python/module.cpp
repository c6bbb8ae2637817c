// The extension module tessil._tessil: the control, arrays and recordsets for Python.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "host/console/color_argument.h"
#include "platform/export/picture_format.h"
#include "host/python/python_arguments.h"
#include "host/python/python_chart.h"
#include "host/python/python_control.h"
#include "host/python/python_cursor.h"
#include "host/python/python_double.h"
#include "host/python/python_errors.h"
#include "platform/component/type_library.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/file_replacement.h"
#include "reduce/pixel_run_reduction.h"
#include "platform/recordsets/recordset_sources.h"
#include "platform/runtime/utf16.h"

namespace tessil::python {

namespace py = pybind11;

namespace {

// Sizes a host hands over are singles; a finite value beyond the single range overflows,
// a non-finite one is left for the control surface to refuse.
float hostLength(double value) { return std::isfinite(value) ? platform::toSingle(value) : static_cast<float>(value); }

bool isDrawLinear(const std::string& name) {
  return tessil::platform::sameNameIgnoringCase(tessil::platform::fromUtf8(name), u"drawLinear");
}

py::object callMember(PythonControl& control, const std::string& name, const py::args& arguments) {
  // A table the control cannot draw for its length alone is refused before it is copied.
  const bool drawsTable = isDrawLinear(name) && !arguments.empty();
  if (drawsTable) refuseLongPointTable(arguments[0]);
  std::vector<platform::OwnedVariantValue> owned;
  owned.reserve(arguments.size());
  for (const py::handle argument : arguments) owned.push_back(argumentOf(argument));
  std::vector<platform::VariantValue> layout;
  layout.reserve(owned.size());
  for (const auto& value : owned) layout.push_back(value.get());
  tessil::platform::Variant result;
  {
    // Other Python threads run while the control draws or a query runs; the arguments stay
    // alive in the caller's tuple, and the control answers only on this thread anyway.
    try {
      py::gil_scoped_release released;
      result = control.call(name, layout);
    } catch (const tessil::platform::RuntimeError& error) {
      // The control says only "Overflow": name the value that overflowed, if one did.
      if (!drawsTable || error.number() != static_cast<int32_t>(tessil::platform::ErrorNumber::Overflow)) throw;
      if (const std::string bad = firstNonFiniteInTable(layout[0]); !bad.empty()) refuseNonFinite(bad);
      throw;
    }
  }
  return resultOf(result);
}

// The picture formats by name, every one of the table's.
std::vector<uint8_t> picture(PythonControl& control, const std::string& format, int scale) {
  using tessil::host::PictureFormats;
  const auto named = tessil::host::pictureFormatNamed(format, PictureFormats::All);
  if (!named)
    throw py::value_error("picture formats are " + tessil::host::pictureFormatList(PictureFormats::All, "", "and") +
                          ", not '" + format + "'");
  return control.picture(*named, scale);
}

// The length is passed along because picture data may contain zero bytes, which would end a plain
// C string. Python gets its own copy, so the vector may go afterwards.
py::bytes asBytes(const std::vector<uint8_t>& bytes) {
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// None gives an empty list, which leaves the default to `PythonArray`; a single integer gives a
// list of one, so 0 becomes {0}; a sequence such as (1, 0) is taken element by element. Anything
// that does not convert to 32-bit integers makes the cast throw.
std::vector<int32_t> lowerBoundsOf(const py::object& lbound) {
  if (lbound.is_none()) return {};
  if (py::isinstance<py::int_>(lbound)) return {lbound.cast<int32_t>()};
  return lbound.cast<std::vector<int32_t>>();
}

// The reduction a query's rows pass through when `reduceTo` (a Chart, or the Dispatch of a
// control) is given: the rows that draw the same pixels of field `column` on its plot
// surface as it is sized now. Nothing without one.
tessil::platform::RowReducerRef reductionFor(const py::object& reduceTo, int16_t column) {
  if (reduceTo.is_none()) return nullptr;
  py::object control = py::hasattr(reduceTo, "control") ? reduceTo.attr("control") : reduceTo;
  if (py::hasattr(control, "_control")) control = control.attr("_control");
  if (!py::isinstance<PythonControl>(control))
    throw py::type_error("reduce_to takes a tessil.Chart or tessil.Dispatch");
  return tessil::plot::reduceToSurface(control.cast<PythonControl&>().surface(),
                                       [column](const std::vector<std::string>&) { return column; });
}

// Python's signals (Ctrl-C) while a query works without the interpreter's lock: the query
// asks now and then, the signal's handler runs, and what it raised stops the query and
// reaches the caller in place of the query's own error.
class SignalCheck {
 public:
  bool stopRequested() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return false;
    next_ = now + kInterval;
    const py::gil_scoped_acquire held;
    if (PyErr_CheckSignals() == 0) return false;
    raised_ = py::error_already_set();
    return true;
  }

  // Raises what a signal's handler raised, if one did.
  void raiseIfStopped() {
    if (!raised_) return;
    py::error_already_set raised = std::move(*raised_);
    raised_.reset();
    throw raised;
  }

 private:
  // Often enough for a prompt answer, seldom enough to cost nothing beside the query.
  static constexpr std::chrono::milliseconds kInterval{20};
  std::chrono::steady_clock::time_point next_{};
  std::optional<py::error_already_set> raised_;
};

tessil::platform::ObjectRef sqliteRecordset(const std::string& path, const std::string& sql,
                                            tessil::platform::RowReducerRef reducer) {
  const auto signals = std::make_shared<SignalCheck>();
  tessil::platform::RecordsetDescription description{
      .kind = "sqlite", .location = path, .statement = sql, .reducer = std::move(reducer)};
  description.stopRequested = [signals] { return signals->stopRequested(); };
  try {
    py::gil_scoped_release released;
    return tessil::platform::openRecordset(std::move(description));
  } catch (const tessil::platform::RuntimeError&) {
    signals->raiseIfStopped();
    throw;
  }
}

class SqliteQuery : public PythonObject {
 public:
  SqliteQuery(const std::string& path, const std::string& sql, const py::object& reduceTo, int16_t column)
      : PythonObject(sqliteRecordset(path, sql, reductionFor(reduceTo, column))) {}
};

class PostgresQuery : public PythonObject {
 public:
  PostgresQuery(const std::string& connectionString, const std::string& sql, const py::object& reduceTo, int16_t column,
                bool allowPrivilegedRole)
      : PythonObject(tessil::platform::openRecordset({.kind = "postgresql",
                                                      .location = connectionString,
                                                      .statement = sql,
                                                      .reducer = reductionFor(reduceTo, column),
                                                      .allowPrivilegedRole = allowPrivilegedRole})) {}
};

}  // namespace

}  // namespace tessil::python

PYBIND11_MODULE(_tessil, module) {
  namespace py = pybind11;
  using namespace tessil::python;

  module.doc() = "The Curvetta control's host for Python: the control, arrays and recordsets.";
  registerErrorTranslator();
  // Before the C++ static objects of the process: the painter writes its font cache as it goes.
  py::module_::import("atexit").attr("register")(py::cpp_function(&releaseSharedPainter));
  addDoubleType(module);
  addTypedChart(module);

  py::class_<PythonControl>(module, "Control",
                            "A control created by programmatic identifier, its members called by name.")
      .def(py::init<const std::string&, const std::string&>(), py::arg("prog_id"), py::arg("library"))
      .def(
          "resize",
          [](PythonControl& control, double width, double height) {
            control.resize(hostLength(width), hostLength(height));
          },
          py::arg("width"), py::arg("height"), "The resize event, with the new size in twips.")
      .def("show", &PythonControl::show, "The show event.")
      .def(
          "set_decimal_separator",
          [](PythonControl& control, const std::string& separator) {
            const std::u16string wide = tessil::platform::fromUtf8(separator);
            if (wide.size() != 1) throw py::value_error("the decimal separator is one character");
            control.setDecimalSeparator(wide.front());
          },
          py::arg("separator"))
      .def("has_member", &PythonControl::hasMember, py::arg("name"))
      .def("member_names", &PythonControl::memberNames)
      .def("call", &callMember, py::arg("name"))
      .def("dump", [](const PythonControl& control) { return control.dump().dump(); })
      .def(
          "picture",
          [](PythonControl& control, const std::string& format, int scale) {
            return asBytes(picture(control, format, scale));
          },
          py::arg("format"), py::arg("scale") = 1, "The whole control as the bytes of a png, svg, pdf or bmp file.")
      .def(
          "save_picture",
          [](PythonControl& control, const std::string& path, const std::string& format, int scale) {
            tessil::platform::replaceFile(path, picture(control, format, scale));
          },
          py::arg("path"), py::arg("format"), py::arg("scale") = 1,
          "Writes the whole control to a png, svg, pdf or bmp file, replacing it atomically.");

  py::class_<PythonArray>(module, "Array",
                          "An array of doubles in the layout the control reads, made once from nested sequences\n"
                          "or a buffer (numpy arrays): the outer index is the first subscript. lbound is one lower\n"
                          "bound for every dimension or one per dimension (default 1). Passed to a member, it\n"
                          "crosses without another copy, for any number of calls.")
      .def(py::init([](const py::object& values, const py::object& lbound) {
             return PythonArray(values, lowerBoundsOf(lbound));
           }),
           py::arg("values"), py::arg("lbound") = py::none())
      .def_property_readonly("shape", &PythonArray::shape, "The number of elements of each dimension, the first first.")
      .def_property_readonly("lbound", &PythonArray::lowerBounds, "The lower bound of each dimension.")
      .def("tolist", &PythonArray::toList, "The elements as nested lists, the outer list the first subscript.")
      .def("__repr__", [](const PythonArray& array) {
        return "tessil.Array(" + py::repr(array.toList()).cast<std::string>() +
               ", lbound=" + py::repr(array.lowerBounds()).cast<std::string>() + ")";
      });
  module.def("point_table", &PythonArray::pointTable, py::arg("x"), py::arg("y"),
             "The table drawLinear reads from x and y (one copy): subscript 1 is x, 2 is y, points from 1.");

  py::class_<PythonObject>(module, "Object", "An object of the control's platform, such as a recordset.");
  py::class_<SqliteQuery, PythonObject>(module, "SqliteQuery",
                                        "The records of one query on an SQLite file opened read-only.")
      .def(py::init<const std::string&, const std::string&, const py::object&, int16_t>(), py::arg("path"),
           py::arg("sql"), py::kw_only(), py::arg("reduce_to") = py::none(), py::arg("column") = 1);
  py::class_<PostgresQuery, PythonObject>(module, "PostgresQuery",
                                          "The records of one query on a PostgreSQL server, read-only.")
      .def(py::init<const std::string&, const std::string&, const py::object&, int16_t, bool>(), py::arg("conninfo"),
           py::arg("sql"), py::kw_only(), py::arg("reduce_to") = py::none(), py::arg("column") = 1,
           py::arg("allow_privileged_role") = false);
  module.def(
      "parse_color",
      [](const std::string& text) {
        const auto color = tessil::host::parseColorArgument(text);
        if (!color) throw py::value_error("not a colour: '" + text + "' (a name such as 'navy', or '#RRGGBB')");
        return static_cast<int32_t>(*color);
      },
      py::arg("text"), "The colour value of a name ('navy'), '#RRGGBB' or a decimal colour value.");
  module.def(
      "picture_formats",
      [] {
        std::vector<std::string> names;
        for (const auto& entry : tessil::host::pictureFormats()) names.emplace_back(entry.name);
        return names;
      },
      "The names of the picture formats, which are also their files' extensions, in the order messages list them.");
  module.def(
      "recordset_of_cursor",
      [](const py::object& cursor, const std::vector<int32_t>& drawn) {
        return PythonObject(recordsetOfCursor(cursor, drawn));
      },
      py::arg("cursor"), py::arg("drawn") = std::vector<int32_t>{},
      "The recordset a DB-API cursor's rows make, as drawFromRecordset receives it; a time in a\n"
      "field of `drawn` is error 13.");
}
