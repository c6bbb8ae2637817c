// tessil.Chart's engine: the typed chart, drawn from Python sequences and numpy arrays.
#pragma once

#include <pybind11/pybind11.h>

namespace tessil::python {

/// Adds the class `TypedChart` to the module: one tessil::Chart, sized in pixels, drawing
/// sequences and buffers of numbers, its properties read from the chart itself.
void addTypedChart(pybind11::module_& module);

}  // namespace tessil::python
