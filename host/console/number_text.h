// Numbers as the host prints them: the shortest text that reads back to the same value.
#pragma once

#include <string>

namespace tessil::host {

/// Shortest round-trip text of a double; "NaN", "Infinity" and "-Infinity" for the others.
std::string doubleText(double value);
/// Shortest round-trip text of a single-precision value, with the same names.
std::string singleText(float value);

}  // namespace tessil::host
