// A float subclass whose text is the host's: members' Doubles print as call scripts print them.
#include "host/python/python_double.h"

#include <string>

#include "host/console/number_text.h"

namespace tessil::python {

namespace py = pybind11;

namespace {

// Owned by the module once added; kept alive for the interpreter's life through it.
PyObject* doubleType = nullptr;

PyObject* doubleText(PyObject* self) {
  const std::string text = host::doubleText(PyFloat_AS_DOUBLE(self));
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

}  // namespace

void addDoubleType(py::module_& module) {
  static char doc[] =
      "A Double a member returned: a float in every way, whose str() is the number as the\n"
      "call-script host prints it (the shortest text that reads back to it: 15, 0.25, 1e+20,\n"
      "NaN, Infinity). repr() shows the float.";
  static PyType_Slot slots[] = {{Py_tp_str, reinterpret_cast<void*>(&doubleText)}, {Py_tp_doc, doc}, {0, nullptr}};
  // The size of a float: a Double carries nothing more, not even a __dict__.
  static PyType_Spec spec = {"tessil.Double", 0, 0, Py_TPFLAGS_DEFAULT, slots};
  PyObject* type = PyType_FromSpecWithBases(&spec, reinterpret_cast<PyObject*>(&PyFloat_Type));
  if (type == nullptr) throw py::error_already_set();
  module.add_object("Double", py::reinterpret_steal<py::object>(type));
  doubleType = type;
}

py::object doubleOf(double value) {
  const py::float_ number(value);
  PyObject* result = PyObject_CallOneArg(doubleType, number.ptr());
  if (result == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

}  // namespace tessil::python
