// Translating RuntimeError into the package's exception classes.
#include "host/python/python_errors.h"

#include <pybind11/pybind11.h>

namespace tessil::python {

namespace py = pybind11;

void setPythonError(const platform::RuntimeError& error) {
  try {
    const py::object errors = py::module_::import("tessil._errors");
    const py::object type = errors.attr("error_class")(error.number());
    const py::object raised = type(error.number(), error.description(), error.source());
    PyErr_SetObject(type.ptr(), raised.ptr());
  } catch (py::error_already_set& failed) {
    // The package's errors could not be made: what went wrong then is what the caller sees.
    failed.restore();
  }
}

void registerErrorTranslator() {
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const platform::RuntimeError& error) {
      setPythonError(error);
    }
  });
}

}  // namespace tessil::python
