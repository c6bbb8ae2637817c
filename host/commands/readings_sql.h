// The sample readings of `curvetta demo`, carried in the program as SQL text.
#pragma once

#include <string_view>

namespace tessil::host {

/// examples/readings.sql as it was when the program was built: the table lecturas
/// (tiempo_ms, temperatura, presion, humedad) and its rows.
std::string_view readingsSql();

}  // namespace tessil::host
