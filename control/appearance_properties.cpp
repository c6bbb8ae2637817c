// The eight write-only appearance properties.
#include "control/curvetta_control.h"

namespace tessil::control {

// Hands appearance settings straight on to the plot surface, the title and the tick labels,
// keeping no copy here. The axis setters walk their label arrays from index 0, so one call gives
// every tick label of the axis the same value. Only the title's font size also reruns the resize
// handler.
void Curvetta::setGraphBackColor(platform::OleColor color) { grafico_.setBackColor(color); }

void Curvetta::setGraphForeColor(platform::OleColor color) { grafico_.setForeColor(color); }

void Curvetta::setXAxeColor(platform::OleColor color) {
  const int16_t count = ejex_.count();
  for (int16_t i = 0; i < count; ++i) ejex_.item(i).setForeColor(color);
}

void Curvetta::setYAxeColor(platform::OleColor color) {
  const int16_t count = ejey_.count();
  for (int16_t i = 0; i < count; ++i) ejey_.item(i).setForeColor(color);
}

void Curvetta::setAxesFontSize(int16_t size) {
  // The count of ejex bounds both arrays while they hold as many labels (always, but for
  // round ticks); past it the longer array's own count does.
  const int16_t count = ejex_.count();
  for (int16_t i = 0; i < count; ++i) {
    ejex_.item(i).setFontSize(size);
    if (i < ejey_.count()) ejey_.item(i).setFontSize(size);
  }
  for (int16_t i = count; i < ejey_.count(); ++i) ejey_.item(i).setFontSize(size);
}

void Curvetta::setTitle(const std::u16string& title) { titulo_.setCaption(title); }

void Curvetta::setTitleForecolor(platform::OleColor color) { titulo_.setForeColor(color); }

void Curvetta::setTitleFontSize(int16_t size) {
  titulo_.setFontSize(size);
  // Called after the size is set, so the handler runs with the new one in place.
  UserControl_Resize();
}

}  // namespace tessil::control
