// What a view may do to the chart it shows when its user explores it: the control's view
// members, called by the host that holds the control.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "control/chart_settings.h"
#include "platform/runtime/variant.h"

namespace tessil::host {

/// Changes the window of the data a control shows. Each call redraws the chart as the
/// member does, so the view hears the surface's notices as for any drawing; the control's
/// error is raised.
class ChartExplorer {
 public:
  /// setView with the view's four bounds.
  virtual void showView(const control::ChartView& view) = 0;
  /// autoView: the data's extents again.
  virtual void showDataExtents() = 0;

 protected:
  ~ChartExplorer() = default;
};

/// An explorer that calls the members by name, as the host calls every other member.
class MemberExplorer final : public ChartExplorer {
 public:
  using MemberCall = std::function<platform::Variant(std::string_view, std::span<const platform::Variant>)>;
  explicit MemberExplorer(MemberCall call) : call_(std::move(call)) {}

  void showView(const control::ChartView& view) override;
  void showDataExtents() override;

 private:
  MemberCall call_;
};

}  // namespace tessil::host
