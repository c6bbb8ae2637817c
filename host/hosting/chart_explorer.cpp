// The view members called by name for a view's gestures.
#include "host/hosting/chart_explorer.h"

#include <array>

namespace tessil::host {

void MemberExplorer::showView(const control::ChartView& view) {
  using platform::Variant;
  const std::array arguments{Variant::real(view.minX), Variant::real(view.maxX), Variant::real(view.minY),
                             Variant::real(view.maxY)};
  call_("setView", arguments);
}

void MemberExplorer::showDataExtents() { call_("autoView", {}); }

}  // namespace tessil::host
