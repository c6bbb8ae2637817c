// The element tree built from the design settings, and the creation handler.
#include "control/curvetta_control.h"
#include "control/tick_labels.h"
#include "platform/runtime/user_locale.h"

namespace tessil::control {

namespace {

// Plain aggregate, so the constants below and the constructor can brace-initialise it in the order
// left, top, width, height.
struct Geometry {
  float left, top, width, height;
};

void place(platform::Element& element, Geometry g) {
  element.setLeft(g.left);
  element.setTop(g.top);
  element.setWidth(g.width);
  element.setHeight(g.height);
}

// Design-time geometry in twips, in the frame's coordinates for its children.
constexpr Geometry kUserControl{0, 0, 6495, 4710};
constexpr Geometry kCuadroGrafico{240, 120, 6015, 4335};
constexpr Geometry kGrafico{960, 960, 4815, 2775};
constexpr Geometry kTitulo{720, 360, 4935, 375};
constexpr float kEjeyTops[] = {960, 1440, 1920, 2400, 2880};
// Entry i belongs to label i of the array. The steps are uneven, 840 twips twice and then 960
// twice, so the places are listed rather than computed.
constexpr float kEjexLefts[] = {960, 1800, 2640, 3600, 4560};
// The top of 0 is never read: the constructor takes each top from kEjeyTops, as it takes each left
// of the x labels from kEjexLefts.
constexpr Geometry kEjey{120, 0, 855, 255};
constexpr Geometry kEjex{0, 3840, 735, 255};

constexpr char16_t kDesignTitle[] = u"T\u00EDtulo";
constexpr char16_t kDesignTickText[] = u"Label2";
constexpr auto kCentred = static_cast<int16_t>(platform::Alignment::Centre);

}  // namespace

Curvetta::Curvetta(HostServices services)
    : decimalSeparator_(services.decimalSeparator.value_or(platform::decimalSeparatorFromEnvironment())),
      messageBox_(services.messageBox ? services.messageBox : &standardErrorBox_) {
  place(userControl_, kUserControl);
  place(cuadroGrafico_, kCuadroGrafico);
  place(grafico_, kGrafico);
  grafico_.setBackColor(platform::kSystemWindow);
  grafico_.setForeColor(platform::kSystemWindowText);
  grafico_.setAutoRedraw(true);
  place(titulo_, kTitulo);
  titulo_.setCaption(kDesignTitle);
  titulo_.setAlignment(kCentred);
  for (int16_t i = 0; i < 5; ++i) {
    auto& y = ejey_.item(i);
    place(y, {kEjey.left, kEjeyTops[i], kEjey.width, kEjey.height});
    y.setCaption(kDesignTickText);
    y.setAlignment(kCentred);
    auto& x = ejex_.item(i);
    place(x, {kEjexLefts[i], kEjex.top, kEjex.width, kEjex.height});
    x.setCaption(kDesignTickText);
    x.setAlignment(kCentred);
  }
  // The axis titles take the tick labels' height and font; they show only once set.
  place(tituloX_, {0, 0, kEjex.width, kEjex.height + 30});
  tituloX_.setAlignment(kCentred);
  // Here the 30 extra twips widen the label: 255 + 30 = 285 wide and 255 high.
  place(tituloY_, {0, 0, kEjex.height + 30, kEjex.height});
  tituloY_.setAlignment(kCentred);
  grafico_.setObserver(services.surfaceObserver);
  // Runs last, since it writes tick labels over the design captions with the separator chosen
  // above.
  UserControl_Initialize();
}

// Resets only the extents and tick labels; series, settings and the surface are not touched here.
void Curvetta::UserControl_Initialize() {
  minX = 0;
  maxX = 0;
  minY = 0;
  maxY = 0;
  writeTickLabels(ejex_, minX, maxX, decimalSeparator_);
  writeTickLabels(ejey_, minY, maxY, decimalSeparator_);
}

// Null selects the control's own box, as in the constructor, because messageBox() dereferences the
// pointer untested. A host's service is not owned and must outlive its use here.
void Curvetta::setMessageBox(platform::MessageBoxService* messageBox) noexcept {
  messageBox_ = messageBox ? messageBox : &standardErrorBox_;
}

}  // namespace tessil::control
