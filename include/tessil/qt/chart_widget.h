// The Curvetta control as a Qt 6 widget: a tessil::Chart shown in, and sized by, a QWidget.
#pragma once

#include <QImage>
#include <QString>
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
///
/// The chart can be explored with the pointer and the keyboard (setInteractive): the wheel
/// zooms around the cursor (x; with Shift y; with Ctrl both), dragging pans, dragging with
/// the right button draws a band that is zoomed to, a double-click or Home shows the data's
/// extents again, `+`, `-` and the arrow keys zoom and pan, and hovering draws a crosshair
/// with the nearest point's x, y and series. Each gesture redraws the chart from its data;
/// wheel turns and drags are gathered into at most one redraw a frame. A chart drawn from a
/// reduced query (Chart::viewReader) is read for each view on a worker thread: its last
/// picture stays on screen, scaled to the view, until the rows arrive; a newer view cancels
/// the older read, and a failed read shows in the status line.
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

  /// Turns the gestures on (the default) or off. Off, the widget takes no pointer or key
  /// events and paints exactly the control's picture, as a fixed widget; a gesture under
  /// way is dropped.
  void setInteractive(bool on);
  bool isInteractive() const noexcept;

  /// How long the widget's last frame held the GUI thread, in milliseconds: a paint, or an
  /// event with the redraw it caused.
  double lastFrameMilliseconds() const noexcept;
  /// The frames that held the GUI thread for more than 16 ms, since the widget was made.
  int slowFrames() const noexcept;
  /// The status line shown at the widget's bottom: empty while there is none. A gesture
  /// the chart refuses writes its error there, over the last picture.
  QString statusText() const;
  /// The label the hover shows beside its crosshair: the nearest point's series, x (as a
  /// date and time on a time axis) and y; empty while the pointer is not over the plot.
  QString hoverText() const;

 protected:
  /// Paints the region asked for from the control's picture, and over it the hover's
  /// crosshair, the zoom band and the status line.
  void paintEvent(QPaintEvent* event) override;
  /// Gives the control the widget's new size, which runs its layout.
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class View;
  class Explorer;
  ChartWidget(Chart chart, QWidget* parent);
  Chart chart_;
  std::unique_ptr<View> view_;
  std::unique_ptr<Explorer> explorer_;
  // What the last paint drew, kept so a paint allocates only when the size changes.
  QImage picture_;
};

}  // namespace tessil
