// The Curvetta control as a Qt 6 widget: a tessil::Chart shown in, and sized by, a QWidget.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "tessil/chart.h"
#include "tessil/export.h"

namespace tessil {

/// A widget that hosts one control. The widget's size is the control's: each resize runs
/// the control's layout. A drawing grows on screen segment by segment, each refresh
/// repainting only the region that changed; every paint draws from the control's own
/// picture at the screen's device-pixel ratio (where the painter offers that scale, else
/// scaled up from 1). The control's warning box is a modal QMessageBox over the widget.
/// Use the widget, and its chart, from the GUI thread only.
class TESSIL_API ChartWidget : public QWidget {
  Q_OBJECT

 public:
  /// Hosts a control created through the registry (as tessil::Chart() does).
  explicit ChartWidget(QWidget* parent = nullptr);
  /// Hosts a control created from `library`, without the registry.
  explicit ChartWidget(const Library& library, QWidget* parent = nullptr);
  /// Releases the control with the widget.
  ~ChartWidget() override;

  /// The chart the widget hosts: draw and set its appearance through it; the widget
  /// repaints after each of its calls. Do not resize it directly: resize the widget.
  Chart& chart() noexcept;
  const Chart& chart() const noexcept;

  /// The control's design size, 433 x 314 pixels.
  QSize sizeHint() const override;

 protected:
  /// Paints the region asked for from the control's picture.
  void paintEvent(QPaintEvent* event) override;
  /// Gives the control the widget's new size, which runs its layout.
  void resizeEvent(QResizeEvent* event) override;

 private:
  class View;
  ChartWidget(Chart chart, QWidget* parent);
  Chart chart_;
  std::unique_ptr<View> view_;
  // What the last paint drew, kept so a paint allocates only when the size changes.
  QImage picture_;
};

}  // namespace tessil
