// What a picture of the whole control is painted from: the elements a user sees, no more.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/elements/control_surface.h"
#include "platform/elements/frame.h"
#include "platform/elements/label.h"
#include "platform/elements/label_array.h"
#include "platform/elements/picture_box.h"

namespace tessil::host {

/// The painter's one view of a control: its surface, the frame of its plot, the plot surface
/// with its display list, the titles and the two arrays of tick labels, where the control
/// keeps them (not copied: the view lasts as long as the control it was taken of), and what
/// its legend shows, copied (a name and a colour a series). The painter reads nothing else
/// of a control.
class ControlElements {
 public:
  /// A row of the legend.
  struct LegendRow {
    std::u16string name;  // empty: the series' number names it
    platform::OleColor color = 0;
  };
  /// What the legend shows, and the colours of the segments that are not curves (which it
  /// avoids hiding the curves without counting them).
  struct Legend {
    bool shown = false;
    std::vector<LegendRow> rows;
    platform::OleColor gridColor = 0;
    platform::OleColor tickMarkColor = 0;
  };

  ControlElements(const platform::ControlSurface& userControl, const platform::Frame& cuadroGrafico,
                  const platform::PictureBox& grafico, const platform::Label& titulo, const platform::Label& tituloX,
                  const platform::Label& tituloY, const platform::LabelArray& ejex, const platform::LabelArray& ejey,
                  Legend legend, bool viewed = false)
      : userControl_(&userControl),
        cuadroGrafico_(&cuadroGrafico),
        grafico_(&grafico),
        titulo_(&titulo),
        tituloX_(&tituloX),
        tituloY_(&tituloY),
        ejex_(&ejex),
        ejey_(&ejey),
        legend_(std::move(legend)),
        viewed_(viewed) {}

  const platform::ControlSurface& userControl() const noexcept { return *userControl_; }
  const platform::Frame& cuadroGrafico() const noexcept { return *cuadroGrafico_; }
  const platform::PictureBox& grafico() const noexcept { return *grafico_; }
  const platform::Label& titulo() const noexcept { return *titulo_; }
  const platform::Label& tituloX() const noexcept { return *tituloX_; }
  const platform::Label& tituloY() const noexcept { return *tituloY_; }
  const platform::LabelArray& ejex() const noexcept { return *ejex_; }
  const platform::LabelArray& ejey() const noexcept { return *ejey_; }
  const Legend& legend() const noexcept { return legend_; }
  /// The curve was drawn through a view the user set: its rows may have come reduced to the
  /// view's pixel columns, so how many segments it has says nothing of how dense it looks.
  bool viewed() const noexcept { return viewed_; }

 private:
  const platform::ControlSurface* userControl_;
  const platform::Frame* cuadroGrafico_;
  const platform::PictureBox* grafico_;
  const platform::Label* titulo_;
  const platform::Label* tituloX_;
  const platform::Label* tituloY_;
  const platform::LabelArray* ejex_;
  const platform::LabelArray* ejey_;
  Legend legend_;
  bool viewed_;
};

}  // namespace tessil::host
