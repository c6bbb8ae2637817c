// Creating the chart subcommands' control through the registry and calling it by name.
#include "host/chart_control.h"

#include "control/curvetta_elements.h"
#include "host/library_registration.h"
#include "platform/component/hosted_control.h"
#include "platform/component/registry.h"
#include "platform/message_box.h"
#include "platform/runtime_error.h"
#include "tessil/curvetta.h"

namespace tessil::host {

// The host's side of the embedding: notices go to the view once there is one.
class ChartControl::Site final : public platform::ControlSite {
 public:
  ControlView* view = nullptr;
  const platform::PictureBox* surface = nullptr;

  platform::Status queryInterface(const platform::Guid& id, void** object) noexcept override {
    if (object == nullptr) return platform::status::kPointer;
    *object = nullptr;
    if (id != platform::Unknown::kId && id != platform::ControlSite::kId) return platform::status::kNoInterface;
    *object = static_cast<platform::ControlSite*>(this);
    return platform::status::kOk;
  }
  // The site outlives the control it is given to, so no count is needed.
  uint32_t addRef() noexcept override { return 1; }
  uint32_t release() noexcept override { return 1; }

  void surfaceCleared() noexcept override {
    tellView([&] { view->cleared(*surface); });
  }
  void lineDrawn(float x1, float y1, float x2, float y2) noexcept override {
    tellView([&] { view->lineDrawn(*surface, x1, y1, x2, y2); });
  }
  void surfaceRefreshed(int32_t left, int32_t top, int32_t width, int32_t height) noexcept override {
    tellView([&] { view->refreshed(*surface, {left, top, width, height}); });
  }
  int32_t showMessage(const char16_t* text, int32_t style, const char16_t* caption) noexcept override {
    const std::u16string_view message = text ? text : u"", title = caption ? caption : u"";
    try {
      return view ? view->messageBox().show(message, style, title) : standardError_.show(message, style, title);
    } catch (...) {
      // A box that cannot show is answered as its one button would be.
      return platform::kMessageBoxOk;
    }
  }

 private:
  // A view that fails to show a notice loses it; the control's drawing goes on.
  template <typename Notice>
  void tellView(Notice&& notice) noexcept {
    if (view == nullptr || surface == nullptr) return;
    try {
      notice();
    } catch (...) {
    }
  }

  platform::StandardErrorMessageBox standardError_;
};

struct ChartControl::Hosted {
  Hosted(const std::string& library, platform::ControlSite* site)
      : control((ensureRegistered(library), platform::Registry()), kCurvettaProgId, site) {}
  platform::HostedControl control;
};

ChartControl::ChartControl(const std::string& library)
    : site_(std::make_unique<Site>()), hosted_(std::make_unique<Hosted>(library, site_.get())) {}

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

control::Curvetta& ChartControl::elementTree() const {
  const auto elements = hosted_->control.query<control::CurvettaElements>();
  control::Curvetta* tree = elements ? elements->elementTree() : nullptr;
  if (tree == nullptr)
    platform::raiseError(platform::ErrorNumber::ObjectDoesNotSupportMember,
                         "The control offers no element tree to paint");
  return *tree;
}

}  // namespace tessil::host
