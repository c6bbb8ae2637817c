// Creating the chart subcommands' control through the registry and calling it by name.
#include "host/hosting/chart_control.h"

#include "host/hosting/element_tree.h"
#include "host/hosting/library_registration.h"
#include "host/hosting/view_site.h"
#include "platform/component/host/hosted_control.h"
#include "platform/component/registry.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"

namespace tessil::host {

// The host's side of the embedding: notices go to the view once there is one, and without
// a view the message box is written to standard error.
class ChartControl::Site final : public StandardErrorSite {};

struct ChartControl::Hosted {
  Hosted(const std::string& library, platform::ControlSite* site, std::string* used)
      : control(createCurvetta(library, used), site) {}
  Hosted(platform::CreatedObject created, platform::ControlSite* site) : control(std::move(created), site) {}
  platform::HostedControl control;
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
  return hosted_->control.call(name, arguments);
}

void ChartControl::showIn(ControlView& view) {
  control::Curvetta& tree = elementTree();
  site_->surface = &tree.grafico();
  site_->view = &view;
  view.attach(tree);
}

void ChartControl::stopShowing() {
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
