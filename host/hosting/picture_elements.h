// The painter's view of a Curvetta, taken by the hosts that hand it to the painter.
#pragma once

#include "control/curvetta_control.h"
#include "painting/control_elements.h"

namespace tessil::host {

/// The elements a picture of `tree` is painted from, as long as `tree` lasts.
inline ControlElements elementsOf(const control::Curvetta& tree) noexcept {
  return {tree.userControl(), tree.cuadroGrafico(), tree.grafico(), tree.titulo(), tree.ejex(), tree.ejey()};
}

}  // namespace tessil::host
