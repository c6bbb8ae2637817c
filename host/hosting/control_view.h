// A place a host shows a control in while it runs commands against it, such as a window.
#pragma once

#include "control/curvetta_control.h"
#include "host/hosting/chart_explorer.h"
#include "platform/runtime/message_box.h"
#include "platform/elements/surface_observer.h"

namespace tessil::host {

/// Shows one control. The control's surface notices must reach the view (install it as
/// the control's observer, or forward to it), and the view's message box should be the
/// control's, so the warning shows where the control is.
class ControlView : public platform::SurfaceObserver {
 public:
  /// Starts showing `control`, which must outlive the view.
  virtual void attach(control::Curvetta& control) = 0;
  /// The message box that shows in the view.
  virtual platform::MessageBoxService& messageBox() = 0;
  /// Brings the view up to date after a command: captions, colours and sizes change
  /// without a notice. Handles what the user did meanwhile.
  virtual void update() = 0;
  /// After the last command: keeps showing the control until the user is done with it.
  virtual void finish() = 0;
  /// From now on the view may change the window of the data the control shows, when its
  /// user zooms or pans, through `explorer` (which must outlive that use); nullptr takes
  /// it back. A view without gestures ignores it.
  virtual void explore(ChartExplorer* explorer) { (void)explorer; }
  /// True once its user is done with the view (has closed the window): a host that keeps
  /// drawing into it stops.
  virtual bool closed() const { return false; }
};

}  // namespace tessil::host
