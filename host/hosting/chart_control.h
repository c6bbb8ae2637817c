// The control a chart subcommand draws with: created by programmatic identifier, its members
// called by name through the dispatch interface.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "control/curvetta_control.h"
#include "host/hosting/control_view.h"
#include "platform/component/host/object_creation.h"
#include "platform/runtime/variant.h"
#include "tessil/curvetta.h"

namespace tessil::host {

/// One tessil.Curvetta control for a host of this source tree. It is created by
/// createCurvetta (through the registry, which `library` is registered in when
/// tessil.Curvetta is not; from `library` itself when the registry names another), and every member is called by name
/// with Variant arguments through the control's dispatch interface. The control's warning box writes to standard error
/// until the control shows in a view; then the view gets the surface's notices and shows the box. Every failure raises
/// the control's runtime error.
class ChartControl {
 public:
  /// `used` receives the library the control came from and why (see createCurvetta).
  explicit ChartControl(const std::string& library, std::string* used = nullptr);
  /// Hosts a control already created (platform::createObject), without the registry.
  explicit ChartControl(platform::CreatedObject created);
  ~ChartControl();
  ChartControl(const ChartControl&) = delete;
  ChartControl& operator=(const ChartControl&) = delete;

  /// Gives the control its size in twips: the resize event.
  void resize(float width, float height);
  /// The show event.
  void show();
  /// Calls the member `name` (compared without regard to case) and returns its result.
  platform::Variant call(std::string_view name, std::span<const platform::Variant> arguments = {});

  /// Shows the control in `view` from now on (see ControlView::attach); `view` must outlive
  /// this object.
  void showIn(ControlView& view);
  /// Shows the control in no view from now on: the warning box writes to standard error
  /// again, and the surface's notices (one a segment drawn) reach nobody.
  void stopShowing();
  /// From now on the view's gestures have each view read anew by `reading` (which must
  /// outlive the view's use of it), as for a query reduced to the view; none: the kept
  /// points are drawn again.
  void readViewsWith(ViewReading* reading);

  /// The control's element tree as it stands, for painting the whole control.
  control::Curvetta& elementTree() const;

  /// The control's dual interface `_Curvetta`, held as long as this object.
  CurvettaInterface& curvetta() const;

 private:
  MemberExplorer& explorer();

  class Site;
  // Declared first, so the control, which holds the site, is released before it.
  std::unique_ptr<Site> site_;
  struct Hosted;
  std::unique_ptr<Hosted> hosted_;
};

}  // namespace tessil::host
