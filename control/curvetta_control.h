// Curvetta: the line-graph control, its extents, its elements and its members.
#pragma once

#include <cstdint>
#include <string>

#include "control/host_services.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/color.h"
#include "platform/elements/control_surface.h"
#include "platform/elements/frame.h"
#include "platform/elements/label.h"
#include "platform/elements/label_array.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/object.h"
#include "platform/elements/picture_box.h"
#include "platform/runtime/variant.h"

namespace tessil::control {

/// One control instance. Creating it builds the element tree from the design settings and
/// runs the creation handler; the host then sizes it (`resize`) and shows it (`show`).
/// Every member raises platform::RuntimeError on failure and rolls nothing back.
class Curvetta {
 public:
  explicit Curvetta(HostServices services = {});
  Curvetta(const Curvetta&) = delete;
  Curvetta& operator=(const Curvetta&) = delete;

  // Host side: sizing and showing raise the resize and show events.
  /// Gives the control surface a size in twips and raises the resize event.
  void resize(float width, float height);
  /// Raises the show event.
  void show();

  // Event handlers.
  void UserControl_Initialize();
  void UserControl_Resize();
  void UserControl_Show();

  // Appearance properties (write-only).
  void setGraphBackColor(platform::OleColor color);
  void setGraphForeColor(platform::OleColor color);
  void setXAxeColor(platform::OleColor color);
  void setYAxeColor(platform::OleColor color);
  void setAxesFontSize(int16_t size);
  void setTitle(const std::u16string& title);
  void setTitleForecolor(platform::OleColor color);
  void setTitleFontSize(int16_t size);

  // Drawing methods; each returns an empty variant.
  platform::Variant drawFromRecordset(const platform::ObjectRef& records, int16_t col);
  platform::Variant drawPolynomial(const platform::DoubleArray& coef, double a, double b, double h, int16_t mx);
  platform::Variant drawLinear(const platform::DoubleArray& tabla, int16_t col);

  // Extent queries.
  double getMaxX() const noexcept { return maxX; }
  double getMaxY() const noexcept { return maxY; }
  double getMinX() const noexcept { return minX; }
  double getMinY() const noexcept { return minY; }

  /// Writes the plot surface's persistent image as a bitmap file; returns an empty variant.
  platform::Variant saveGraph(const std::u16string& path);

  // The element tree, for hosts that paint or inspect the control.
  const platform::ControlSurface& userControl() const noexcept { return userControl_; }
  const platform::Frame& cuadroGrafico() const noexcept { return cuadroGrafico_; }
  const platform::PictureBox& grafico() const noexcept { return grafico_; }
  const platform::Label& titulo() const noexcept { return titulo_; }
  const platform::LabelArray& ejex() const noexcept { return ejex_; }
  const platform::LabelArray& ejey() const noexcept { return ejey_; }

  /// The decimal separator the tick labels are written and read back with.
  char16_t decimalSeparator() const noexcept { return decimalSeparator_; }
  void setDecimalSeparator(char16_t separator) noexcept { decimalSeparator_ = separator; }
  void setSurfaceObserver(platform::SurfaceObserver* observer) noexcept { grafico_.setObserver(observer); }
  void setMessageBox(platform::MessageBoxService* messageBox) noexcept;

 private:
  void arrangeTickLabels();
  platform::MessageBoxService& messageBox() noexcept { return *messageBox_; }

  // Instance state, in declaration order.
  double maxX = 0;
  double minX = 0;
  double maxY = 0;
  double minY = 0;

  platform::ControlSurface userControl_{"UserControl"};
  platform::Frame cuadroGrafico_{"cuadroGrafico"};
  platform::PictureBox grafico_{"grafico"};
  platform::Label titulo_{"titulo"};
  platform::LabelArray ejey_{"ejey", 5};
  platform::LabelArray ejex_{"ejex", 5};

  char16_t decimalSeparator_;
  platform::StandardErrorMessageBox standardErrorBox_;
  platform::MessageBoxService* messageBox_;
};

}  // namespace tessil::control
