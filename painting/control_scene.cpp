// Laying out the element tree: rectangles, the etched border, the labels by the label rule.
#include "painting/control_scene.h"

#include <algorithm>
#include <cmath>

#include "painting/element_places.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

using platform::Rgb;

// The two system colours of etched edges.
constexpr platform::OleColor kButtonShadow = static_cast<platform::OleColor>(0x80000010u);
constexpr platform::OleColor kButtonHighlight = static_cast<platform::OleColor>(0x80000014u);
// The etched border is two pixels thick; text keeps off it.
constexpr int32_t kBorder = 2;

void addOutline(ControlScene& scene, const PixelRect& rect, const PixelRect& clip, Rgb color) {
  if (rect.empty()) return;
  for (const PixelRect& edge : {PixelRect{rect.left, rect.top, rect.width, 1},
                                PixelRect{rect.left, rect.bottom() - 1, rect.width, 1},
                                PixelRect{rect.left, rect.top, 1, rect.height},
                                PixelRect{rect.right() - 1, rect.top, 1, rect.height}}) {
    const PixelRect shown = edge.intersection(clip);
    if (!shown.empty()) scene.fills.push_back({shown, color});
  }
}

double centreX(const PixelRect& r) { return r.left + r.width / 2.0; }
double centreY(const PixelRect& r) { return r.top + r.height / 2.0; }

// The room of label i of an axis along that axis: up to halfway to each neighbour's centre,
// the axis's own bounds at its ends.
std::pair<double, double> shareOfAxis(const std::vector<PixelRect>& labels, std::size_t i, double low, double high,
                                      double (*centre)(const PixelRect&)) {
  double from = low, to = high;
  const double own = centre(labels[i]);
  for (std::size_t j = 0; j < labels.size(); ++j) {
    if (j == i) continue;
    const double middle = (own + centre(labels[j])) / 2;
    if (centre(labels[j]) < own) from = std::max(from, middle);
    else if (centre(labels[j]) > own) to = std::min(to, middle);
  }
  return {from, to};
}

class SceneBuilder {
 public:
  SceneBuilder(const control::Curvetta& control, ChartFonts& fonts) : control_(control), fonts_(fonts) {}

  ControlScene build() {
    const ElementPlaces places = placeElements(control_);
    scene_.width = places.control.width;
    scene_.height = places.control.height;
    const PixelRect surface = places.control;
    scene_.fills.push_back({surface, platform::resolveColor(control_.userControl().backColor())});

    const auto& frame = control_.cuadroGrafico();
    const PixelRect frameArea = places.frame.intersection(surface);
    if (!frameArea.empty()) {
      scene_.fills.push_back({frameArea, platform::resolveColor(frame.backColor())});
      // The frame's caption is empty for the whole life of the control; only its line
      // height shows, in where the border's top runs.
      const auto captionHeight = static_cast<int32_t>(
          std::lround(fonts_.lineHeight(fonts_.resolve(frame.font()), pixelSize(frame.font()))));
      const int32_t top = places.frame.top + captionHeight / 2;
      const PixelRect border{places.frame.left, top, places.frame.width, places.frame.bottom() - top};
      if (border.width >= 2 && border.height >= 2) {
        addOutline(scene_, {border.left + 1, border.top + 1, border.width - 1, border.height - 1}, frameArea,
                   platform::resolveColor(kButtonHighlight));
        addOutline(scene_, {border.left, border.top, border.width - 1, border.height - 1}, frameArea,
                   platform::resolveColor(kButtonShadow));
      }
      inside_ = {static_cast<double>(std::max(frameArea.left, border.left + kBorder)),
                 static_cast<double>(std::max(frameArea.top, border.top + kBorder)),
                 static_cast<double>(std::min(frameArea.right(), border.right() - kBorder)),
                 static_cast<double>(std::min(frameArea.bottom(), border.bottom() - kBorder))};
    }

    const PixelRect& plot = places.grafico;
    const auto& ejex = control_.ejex();
    const auto& ejey = control_.ejey();
    // Label backgrounds go first, so no label's background covers a neighbour's text.
    addBackground(control_.titulo(), places.titulo, frameArea);
    for (int16_t i = 0; i < ejey.count(); ++i) addBackground(ejey.item(i), places.ejey[index(i)], frameArea);
    for (int16_t i = 0; i < ejex.count(); ++i) addBackground(ejex.item(i), places.ejex[index(i)], frameArea);

    if (!frameArea.empty()) {
      addText(control_.titulo(), places.titulo, {inside_.left, inside_.top, inside_.right, std::min<double>(inside_.bottom, plot.top)});
      double xLabelsTop = inside_.bottom;
      for (const auto& place : places.ejex) xLabelsTop = std::min<double>(xLabelsTop, place.top);
      for (int16_t i = 0; i < ejey.count(); ++i) {
        const auto [top, bottom] = shareOfAxis(places.ejey, index(i), inside_.top, inside_.bottom, centreY);
        // The lowest y label also keeps above the x labels, which meet it at the corner.
        const bool lowest = std::none_of(places.ejey.begin(), places.ejey.end(),
                                         [&](const PixelRect& other) { return centreY(other) > centreY(places.ejey[index(i)]); });
        addText(ejey.item(i), places.ejey[index(i)],
                {inside_.left, top, std::min<double>(inside_.right, plot.left), lowest ? std::min(bottom, xLabelsTop) : bottom});
      }
      for (int16_t i = 0; i < ejex.count(); ++i) {
        const auto [left, right] = shareOfAxis(places.ejex, index(i), inside_.left, inside_.right, centreX);
        addText(ejex.item(i), places.ejex[index(i)], {left, std::max<double>(inside_.top, plot.bottom()), right, inside_.bottom});
      }
    }

    const auto& grafico = control_.grafico();
    scene_.plot = {plot, plot.intersection(frameArea), grafico.displayList().background, grafico.displayList().segments};
    return std::move(scene_);
  }

 private:
  static std::size_t index(int16_t i) { return static_cast<std::size_t>(i); }

  void addBackground(const platform::Label& label, const PixelRect& place, const PixelRect& frameArea) {
    const PixelRect shown = place.intersection(frameArea);
    if (!shown.empty()) scene_.fills.push_back({shown, platform::resolveColor(label.backColor())});
  }

  void addText(const platform::Label& label, const PixelRect& place, const Room& room) {
    if (label.caption().empty()) return;
    SceneText text;
    text.text = platform::toUtf8(label.caption());
    text.font = fonts_.resolve(label.font());
    const double size = pixelSize(label.font());
    const FittedText fitted = fitLabelText(place, label.alignment(), fonts_.measure(text.text, text.font, size), room);
    if (!fitted.shown) return;
    text.size = size * fitted.scale;
    text.color = platform::resolveColor(label.foreColor());
    text.originX = fitted.originX;
    text.baseline = fitted.baseline;
    text.bold = label.font().bold();
    text.italic = label.font().italic;
    scene_.texts.push_back(std::move(text));
  }

  const control::Curvetta& control_;
  ChartFonts& fonts_;
  ControlScene scene_;
  Room inside_;
};

}  // namespace

ControlScene layOutControl(const control::Curvetta& control, ChartFonts& fonts) {
  return SceneBuilder(control, fonts).build();
}

}  // namespace tessil::host
