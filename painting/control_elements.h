// What a picture of the whole control is painted from: the elements a user sees, no more.
#pragma once

#include "platform/elements/control_surface.h"
#include "platform/elements/frame.h"
#include "platform/elements/label.h"
#include "platform/elements/label_array.h"
#include "platform/elements/picture_box.h"

namespace tessil::host {

/// The painter's one view of a control: its surface, the frame of its plot, the plot surface
/// with its display list, the title and the two arrays of tick labels, where the control
/// keeps them (nothing is copied, so the view lasts as long as the control it was taken of,
/// and shows it as it is at each paint). The painter reads nothing else of a control.
class ControlElements {
 public:
  ControlElements(const platform::ControlSurface& userControl, const platform::Frame& cuadroGrafico,
                  const platform::PictureBox& grafico, const platform::Label& titulo,
                  const platform::LabelArray& ejex, const platform::LabelArray& ejey) noexcept
      : userControl_(&userControl),
        cuadroGrafico_(&cuadroGrafico),
        grafico_(&grafico),
        titulo_(&titulo),
        ejex_(&ejex),
        ejey_(&ejey) {}

  const platform::ControlSurface& userControl() const noexcept { return *userControl_; }
  const platform::Frame& cuadroGrafico() const noexcept { return *cuadroGrafico_; }
  const platform::PictureBox& grafico() const noexcept { return *grafico_; }
  const platform::Label& titulo() const noexcept { return *titulo_; }
  const platform::LabelArray& ejex() const noexcept { return *ejex_; }
  const platform::LabelArray& ejey() const noexcept { return *ejey_; }

 private:
  const platform::ControlSurface* userControl_;
  const platform::Frame* cuadroGrafico_;
  const platform::PictureBox* grafico_;
  const platform::Label* titulo_;
  const platform::LabelArray* ejex_;
  const platform::LabelArray* ejey_;
};

}  // namespace tessil::host
