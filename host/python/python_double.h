// The Double a member returns, as Python sees it.
#pragma once

#include <pybind11/pybind11.h>

namespace tessil::python {

/// Adds the type `Double` to the module: a float in every way (arithmetic on it gives plain
/// floats, it compares, hashes and formats as the float it holds, and repr() shows it as a
/// float), whose str() is the number as the call-script host prints it: the shortest text
/// that reads back to it, so print() shows 15 and 0.25, not 15.0.
void addDoubleType(pybind11::module_& module);

/// A Double holding `value`; addDoubleType must have run.
pybind11::object doubleOf(double value);

}  // namespace tessil::python
