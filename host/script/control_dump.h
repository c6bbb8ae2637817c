// The call script's `dump`: the control's extents and every element as one line of JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "control/curvetta_control.h"

namespace tessil::host {

/// {"extents":{...},"UserControl":{...},"cuadroGrafico":{...},"grafico":{...},
///  "titulo":{...},"ejex":[5 labels],"ejey":[5 labels]}. Geometry and font sizes are the
/// single-precision values in their shortest form, colours "0x%08X" texts.
nlohmann::ordered_json dumpControl(const control::Curvetta& control);

}  // namespace tessil::host
