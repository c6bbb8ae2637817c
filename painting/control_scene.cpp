// Laying out the element tree: rectangles, the etched border, the labels by the label rule.
#include "painting/control_scene.h"

#include <algorithm>
#include <cmath>

#include "painting/element_places.h"
#include "painting/text/text_shaper.h"
#include "painting/text/title_lines.h"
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

class SceneBuilder {
 public:
  SceneBuilder(const ControlElements& control, ChartFonts& fonts) : control_(control), fonts_(fonts) {}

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
      const auto captionHeight = static_cast<int32_t>(std::lround(captionLineHeight(frame.font())));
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

    if (!frameArea.empty() && fonts_.available()) {
      const double plotCentre = plot.left + plot.width / 2.0;
      addTitle(control_.titulo(), places.titulo,
               {inside_.left, inside_.top, inside_.right, std::min<double>(inside_.bottom, plot.top)}, plotCentre);
      double xLabelsTop = inside_.bottom;
      for (const auto& place : places.ejex) xLabelsTop = std::min<double>(xLabelsTop, place.top);
      // The lowest y label also keeps above the x labels, which meet it at the corner.
      addAxis(ejey, places.ejey, AxisRun::Down,
              {inside_.top, std::min(inside_.bottom, xLabelsTop), inside_.left, std::min<double>(inside_.right, plot.left)});
      addAxis(ejex, places.ejex, AxisRun::Across,
              {inside_.left, inside_.right, std::max<double>(inside_.top, plot.bottom()), inside_.bottom});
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

  // The frame's caption line: its font's, or, with no font installed, its size alone.
  double captionLineHeight(const platform::Font& font) {
    const auto file = fonts_.resolveIfAny(font);
    return file ? fonts_.lineHeight(*file, pixelSize(font)) : pixelSize(font);
  }

  void addLine(ShapedText shaped, const platform::Label& label, double size, const FittedText& fitted) {
    if (!fitted.shown) return;
    SceneText text;
    text.shaped = std::move(shaped);
    text.size = size * fitted.scale;
    text.color = platform::resolveColor(label.foreColor());
    text.originX = fitted.originX;
    text.baseline = fitted.baseline;
    text.bold = label.font().bold();
    text.italic = label.font().italic;
    scene_.texts.push_back(std::move(text));
  }

  void addTitle(const platform::Label& label, const PixelRect& place, const Room& room, double centre) {
    const std::u32string points = shownCodePoints(platform::toUtf8(label.caption()));
    const double size = pixelSize(label.font());
    TitleLines title = breakTitle(fonts_, points, label.font(), size, room.width(), room.height());
    if (title.lines.empty()) return;
    std::vector<TextExtent> extents;
    double lineHeight = 0;
    for (const ShapedText& line : title.lines) {
      extents.push_back(fonts_.measure(line, size));
      lineHeight = std::max(lineHeight, extents.back().height());
    }
    lineHeight *= title.scale;
    // The lines stand one under the other from the label's top, moved as a block into the
    // room; where it is too low for them, they keep their last line above the plot surface.
    const double block = lineHeight * static_cast<double>(title.lines.size());
    double top = place.top;
    if (block > room.height()) top = room.bottom - block;
    else top = std::max(room.top, std::min(top, room.bottom - block));
    const bool centred = label.alignment() == platform::Alignment::Centre;
    for (std::size_t i = 0; i < title.lines.size(); ++i) {
      const double lineTop = top + lineHeight * static_cast<double>(i);
      const PixelRect lineLabel{place.left, static_cast<int32_t>(std::floor(lineTop)), place.width, place.height};
      Room lineRoom{room.left, lineTop, room.right, std::max(room.bottom, lineTop + lineHeight)};
      FittedText fitted = placeText(lineLabel, label.alignment(), extents[i], lineRoom, title.scale, PlotSide::PlotBelow,
                                    centred ? &centre : nullptr);
      // The line's top is the block's, to the fraction of a pixel.
      fitted.baseline = lineTop + extents[i].ascent * title.scale;
      addLine(std::move(title.lines[i]), label, size, fitted);
    }
  }

  void addAxis(const platform::LabelArray& labels, const std::vector<PixelRect>& places, AxisRun run,
               const AxisRoom& room) {
    if (labels.count() == 0) return;
    std::vector<ShapedText> shaped;
    std::vector<AxisLabel> fitting;
    const double size = pixelSize(labels.item(0).font());
    for (int16_t i = 0; i < labels.count(); ++i) {
      const platform::Label& label = labels.item(i);
      shaped.push_back(fonts_.shape(shownCodePoints(platform::toUtf8(label.caption())), label.font()));
      const TextExtent extent = shaped.back().empty() ? TextExtent{} : fonts_.measure(shaped.back(), size);
      fitting.push_back({places[index(i)], label.alignment(), extent});
    }
    const std::vector<FittedText> fitted = fitAxisLabels(fitting, run, room, size);
    for (int16_t i = 0; i < labels.count(); ++i)
      addLine(std::move(shaped[index(i)]), labels.item(i), size, fitted[index(i)]);
  }

  const ControlElements& control_;
  ChartFonts& fonts_;
  ControlScene scene_;
  Room inside_;
};

}  // namespace

ControlScene layOutControl(const ControlElements& control, ChartFonts& fonts) {
  return SceneBuilder(control, fonts).build();
}

}  // namespace tessil::host
