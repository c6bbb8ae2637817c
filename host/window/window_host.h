// The window host: a control shown in a real X11 window that follows its resizes and paints.
#pragma once

#include <memory>

#include "host/hosting/control_view.h"
#include "host/hosting/window_options.h"

namespace tessil::host {

/// One control in one top-level window. The window takes the control's size in pixels
/// (twips / 15) and the control takes the window's when the user resizes it, running its
/// layout. Each refresh of the plot surface puts the changed region on the window at once,
/// so a curve grows segment by segment; exposed parts repaint from the last painted image.
/// The control's message box is a modal dialog over the window. Queued pointer motion and
/// wheel notches are coalesced: each batch of events costs one redraw per gesture.
class WindowHost final : public ControlView {
 public:
  /// Connects to the display; error 75 when there is none.
  explicit WindowHost(WindowOptions options = {});
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  /// Opens the window over `control` and returns once it shows, painted.
  void attach(control::Curvetta& control) override;
  platform::MessageBoxService& messageBox() override;
  /// Follows the control's size, repaints the whole control, handles queued events and
  /// waits until the server has drawn it all.
  void update() override;
  /// Handles events until the user closes the window (or `closeAfter` passes), then
  /// closes it.
  void finish() override;
  /// The window's gestures change the view through `explorer`: the wheel zooms around the
  /// cursor (x; with Shift y; with Ctrl both), a drag pans, a drag with the right button
  /// zooms to its rubber band, a double-click or Home shows the data's extents again, + and
  /// - zoom and the arrows pan. Hovering draws a crosshair and reads out the nearest point.
  /// Where the explorer reads each view anew, a worker thread reads it: a newer view cancels
  /// an older read, the last picture stays (scaled to the new view) until the new one is
  /// read, and a failed read shows in a status line along the surface's bottom edge.
  void explore(ChartExplorer* explorer) override;

  /// The surface was cleared: a drawing request starts, its tick labels already written.
  void cleared(const platform::PictureBox& surface) override;
  void refreshed(const platform::PictureBox& surface, platform::PixelRegion changed) override;

  /// Handles the events already queued, without waiting for more.
  void processEvents();
  /// Returns once the server has handled every request sent so far.
  void sync();
  /// The X window's identifier (0 before `attach`), for tools that look at it.
  unsigned long window() const noexcept;
  /// True while a view the explorer reads anew is asked for and not yet shown.
  bool reading() const;
  /// True once the user has closed the window.
  bool closed() const noexcept;

 private:
  // Xlib's names (and macros) stay out of this header.
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tessil::host
