// Creating the chart subcommands' control through the registry and calling it by name.
#include "host/hosting/chart_control.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "host/hosting/chart_explorer.h"
#include "host/hosting/element_tree.h"
#include "host/hosting/library_registration.h"
#include "host/hosting/member_kinds.h"
#include "host/hosting/view_site.h"
#include "platform/component/host/hosted_control.h"
#include "platform/component/registry.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"
#include "tessil/curvetta_members.h"

namespace tessil::host {

// The host's side of the embedding: notices go to the view once there is one, and without
// a view the message box is written to standard error.
class ChartControl::Site final : public StandardErrorSite {};

struct ChartControl::Hosted {
  Hosted(const std::string& library, platform::ControlSite* site, std::string* used)
      : control(createCurvetta(library, used), site) {}
  Hosted(platform::CreatedObject created, platform::ControlSite* site) : control(std::move(created), site) {}
  platform::HostedControl control;
  // The view's gestures call the view members as the host calls any other.
  ControlView* shownIn = nullptr;
  std::optional<MemberExplorer> explorer;
  // After the control, so it is released before the control's library can go.
  platform::InterfacePtr<CurvettaInterface> curvetta;
};

ChartControl::ChartControl(const std::string& library, std::string* used)
    : site_(std::make_unique<Site>()), hosted_(std::make_unique<Hosted>(library, site_.get(), used)) {}

ChartControl::ChartControl(platform::CreatedObject created)
    : site_(std::make_unique<Site>()), hosted_(std::make_unique<Hosted>(std::move(created), site_.get())) {}

ChartControl::~ChartControl() = default;

void ChartControl::resize(float width, float height) { hosted_->control.resize(width, height); }

void ChartControl::show() { hosted_->control.show(); }

platform::Variant ChartControl::call(std::string_view name, std::span<const platform::Variant> arguments) {
  if (const std::optional<uint16_t> kind = memberKind(name)) return hosted_->control.call(name, *kind, arguments);
  // A name the control does not have: the call by name says so as it says it of any object.
  return hosted_->control.call(name, arguments);
}

void ChartControl::showIn(ControlView& view) {
  control::Curvetta& tree = elementTree();
  site_->surface = &tree.grafico();
  site_->view = &view;
  view.attach(tree);
  hosted_->shownIn = &view;
  view.explore(&explorer());
}

void ChartControl::readViewsWith(ViewReading* reading) { explorer().readWith(reading); }

MemberExplorer& ChartControl::explorer() {
  if (!hosted_->explorer)
    hosted_->explorer.emplace(
        [this](std::string_view name, std::span<const platform::Variant> arguments) { return call(name, arguments); });
  return *hosted_->explorer;
}

void ChartControl::stopShowing() {
  if (hosted_->shownIn != nullptr) hosted_->shownIn->explore(nullptr);
  hosted_->shownIn = nullptr;
  site_->view = nullptr;
  site_->surface = nullptr;
}

CurvettaInterface& ChartControl::curvetta() const {
  if (!hosted_->curvetta) {
    hosted_->curvetta = hosted_->control.query<CurvettaInterface>();
    if (!hosted_->curvetta)
      platform::raiseError(platform::ErrorNumber::ObjectDoesNotSupportMember, "The control offers no dual interface");
  }
  return *hosted_->curvetta;
}

control::Curvetta& ChartControl::elementTree() const { return elementTreeOf(hosted_->control, "to paint"); }

}  // namespace tessil::host
