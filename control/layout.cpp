// The layout on resize and show: frame, plot surface, title and tick labels.
#include "control/curvetta_control.h"
#include "platform/runtime/checked_arithmetic.h"

namespace tessil::control {

namespace {

using platform::toSingle;
using platform::fp::add;
using platform::fp::divide;
using platform::fp::multiply;
using platform::fp::subtract;

// Each formula is worked out in double precision from the values the elements hold at that
// moment, tested, and assigned as a single.
constexpr double kSurfaceWidthShare = 0.85;
constexpr double kSurfaceHeightShare = 0.7;
constexpr double kTickLabelWidthShare = 0.07;
constexpr float kTwo = 2, kThree = 3, kFour = 4;
// Round ticks' y labels end this far left of the plot surface, 5 pixels.
constexpr double kYLabelGap = 75;
constexpr auto kCentred = static_cast<int16_t>(platform::Alignment::Centre);
constexpr auto kRightAligned = static_cast<int16_t>(platform::Alignment::Right);

}  // namespace

void Curvetta::resize(float width, float height) {
  userControl_.setWidth(width);
  userControl_.setHeight(height);
  UserControl_Resize();
}

void Curvetta::show() { UserControl_Show(); }

void Curvetta::UserControl_Resize() {
  const double w = userControl_.width();
  const double h = userControl_.height();
  auto& frame = cuadroGrafico_;
  frame.setWidth(toSingle(w));
  frame.setHeight(toSingle(h));
  frame.setLeft(toSingle(divide(subtract(w, frame.width()), kTwo)));
  frame.setTop(toSingle(divide(subtract(h, frame.height()), kTwo)));

  // The surface's Left reads ejey(0)'s width before this pass sets it, so the first layout
  // and the ones after it differ.
  grafico_.setWidth(toSingle(multiply(frame.width(), kSurfaceWidthShare)));
  grafico_.setHeight(toSingle(multiply(frame.height(), kSurfaceHeightShare)));
  grafico_.setLeft(toSingle(divide(add(subtract(frame.width(), grafico_.width()), ejey_.item(0).width()), kThree)));
  grafico_.setTop(toSingle(divide(add(subtract(frame.height(), grafico_.height()), ejex_.item(0).height()), kTwo)));

  // Room for an axis title only when one is set, so a chart without them is laid out as before.
  if (!settings_.xAxisTitle.empty() || !settings_.yAxisTitle.empty()) placeAxisTitles();

  titulo_.setWidth(grafico_.width());
  titulo_.setTop(toSingle(subtract(grafico_.top(), titulo_.height())));
  titulo_.setAlignment(static_cast<int16_t>(platform::Alignment::Centre));

  arrangeTickLabels();
}

void Curvetta::UserControl_Show() { arrangeTickLabels(); }

void Curvetta::placeAxisTitles() {
  // Each title takes a label's height: below the x labels, and left of the y labels (where
  // it is drawn turned a quarter, reading upwards).
  const double room = tituloX_.height();
  if (!settings_.yAxisTitle.empty()) {
    grafico_.setLeft(toSingle(add(grafico_.left(), room)));
    grafico_.setWidth(toSingle(subtract(grafico_.width(), room)));
  }
  if (!settings_.xAxisTitle.empty()) grafico_.setHeight(toSingle(subtract(grafico_.height(), room)));
  const double labelHeight = ejex_.item(0).height();
  tituloX_.setLeft(grafico_.left());
  tituloX_.setWidth(grafico_.width());
  tituloX_.setTop(toSingle(add(add(grafico_.top(), grafico_.height()), multiply(labelHeight, 1.25))));
  tituloY_.setWidth(toSingle(room));
  tituloY_.setHeight(grafico_.height());
  tituloY_.setTop(grafico_.top());
  tituloY_.setLeft(
      toSingle(subtract(subtract(grafico_.left(), multiply(grafico_.width(), kTickLabelWidthShare)), room)));
}

void Curvetta::arrangeTickLabels() {
  if (!xTicks_.places.empty() || !yTicks_.places.empty()) {
    // Round ticks: each label centred on its tick.
    const double width = multiply(grafico_.width(), kTickLabelWidthShare) * 1.6;
    const double xTop = add(add(grafico_.height(), grafico_.top()), divide(ejex_.item(0).height(), kFour));
    for (int16_t i = 0; i < ejex_.count(); ++i) {
      auto& label = ejex_.item(i);
      const double place =
          static_cast<std::size_t>(i) < xTicks_.places.size() ? xTicks_.places[static_cast<std::size_t>(i)] : i / 4.0;
      label.setWidth(toSingle(width));
      label.setLeft(toSingle(add(grafico_.left(), subtract(multiply(place, grafico_.width()), width / 2))));
      label.setTop(toSingle(xTop));
    }
    // The y labels end against the surface, so a column of numbers reads by its last digits
    // beside its ticks whatever their lengths.
    const double yWidth = multiply(grafico_.width(), kTickLabelWidthShare) * 1.6;
    for (int16_t i = 0; i < ejey_.count(); ++i) {
      auto& label = ejey_.item(i);
      const double place =
          static_cast<std::size_t>(i) < yTicks_.places.size() ? yTicks_.places[static_cast<std::size_t>(i)] : i / 4.0;
      label.setWidth(toSingle(yWidth));
      label.setAlignment(kRightAligned);
      label.setLeft(toSingle(subtract(subtract(grafico_.left(), yWidth), kYLabelGap)));
      label.setTop(toSingle(
          subtract(add(grafico_.top(), multiply(1 - place, grafico_.height())), divide(label.height(), kTwo))));
    }
    return;
  }

  auto& x0 = ejex_.item(0);
  x0.setWidth(toSingle(multiply(grafico_.width(), kTickLabelWidthShare)));
  x0.setLeft(toSingle(subtract(grafico_.left(), divide(x0.width(), kTwo))));
  x0.setTop(toSingle(add(add(grafico_.height(), grafico_.top()), divide(x0.height(), kFour))));
  const int16_t xCount = ejex_.count();
  for (int16_t i = 1; i <= xCount - 1; ++i) {
    auto& previous = ejex_.item(static_cast<int16_t>(i - 1));
    auto& label = ejex_.item(i);
    label.setWidth(previous.width());
    label.setLeft(toSingle(add(previous.left(), divide(grafico_.width(), kFour))));
    label.setTop(previous.top());
  }

  // Labels that stood against the surface for round ticks are centred again.
  for (int16_t i = 0; i < ejey_.count(); ++i)
    if (ejey_.item(i).alignment() != platform::Alignment::Centre) ejey_.item(i).setAlignment(kCentred);
  auto& y0 = ejey_.item(0);
  y0.setWidth(toSingle(multiply(grafico_.width(), kTickLabelWidthShare)));
  y0.setTop(toSingle(subtract(add(grafico_.height(), grafico_.top()), divide(y0.height(), kTwo))));
  y0.setLeft(toSingle(subtract(grafico_.left(), y0.width())));
  const int16_t yCount = ejey_.count();
  for (int16_t i = 1; i <= yCount - 1; ++i) {
    auto& previous = ejey_.item(static_cast<int16_t>(i - 1));
    auto& label = ejey_.item(i);
    label.setWidth(previous.width());
    label.setTop(toSingle(subtract(previous.top(), divide(grafico_.height(), kFour))));
    label.setLeft(previous.left());
  }
}

}  // namespace tessil::control
