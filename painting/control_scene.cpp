// Laying out the element tree: rectangles, the etched border, the labels by the label rule.
#include "painting/control_scene.h"

#include <algorithm>
#include <cmath>

#include "painting/element_places.h"
#include "plot/legend_placement.h"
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
  for (const PixelRect& edge :
       {PixelRect{rect.left, rect.top, rect.width, 1}, PixelRect{rect.left, rect.bottom() - 1, rect.width, 1},
        PixelRect{rect.left, rect.top, 1, rect.height}, PixelRect{rect.right() - 1, rect.top, 1, rect.height}}) {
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
              {inside_.top, std::min(inside_.bottom, xLabelsTop), inside_.left,
               std::min<double>(inside_.right, plot.left)});
      addAxis(ejex, places.ejex, AxisRun::Across,
              {inside_.left, inside_.right, std::max<double>(inside_.top, plot.bottom()), inside_.bottom});
    }

    if (!frameArea.empty() && fonts_.available()) {
      addAxisTitles(places);
      if (control_.legend().shown) addLegend(plot);
    }

    const auto& grafico = control_.grafico();
    scene_.plot = {plot, plot.intersection(frameArea), grafico.displayList().background, grafico.displayList().segments,
                   control_.viewed()};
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
    if (block > room.height())
      top = room.bottom - block;
    else
      top = std::max(room.top, std::min(top, room.bottom - block));
    const bool centred = label.alignment() == platform::Alignment::Centre;
    for (std::size_t i = 0; i < title.lines.size(); ++i) {
      const double lineTop = top + lineHeight * static_cast<double>(i);
      const PixelRect lineLabel{place.left, static_cast<int32_t>(std::floor(lineTop)), place.width, place.height};
      Room lineRoom{room.left, lineTop, room.right, std::max(room.bottom, lineTop + lineHeight)};
      FittedText fitted = placeText(lineLabel, label.alignment(), extents[i], lineRoom, title.scale,
                                    PlotSide::PlotBelow, centred ? &centre : nullptr);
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

  // A line of `label`'s text at `size`, scaled down to `room` pixels where it is longer.
  SceneText levelText(const std::u16string& caption, const platform::Label& label, double size, double room,
                      TextExtent& extent) {
    SceneText text;
    text.shaped = fonts_.shape(shownCodePoints(platform::toUtf8(caption)), label.font());
    extent = fonts_.measure(text.shaped, size);
    double scale = 1;
    if (extent.width() > room && extent.width() > 0) scale = room / extent.width();
    text.size = size * scale;
    extent = fonts_.measure(text.shaped, text.size);
    text.color = platform::resolveColor(label.foreColor());
    text.bold = label.font().bold();
    text.italic = label.font().italic;
    return text;
  }

  // The axis titles, each centred on the plot surface's side: the x title under the x
  // labels, the y title left of the y labels, reading upwards.
  void addAxisTitles(const ElementPlaces& places) {
    const PixelRect& plot = places.grafico;
    if (const platform::Label& label = control_.tituloX(); !label.caption().empty()) {
      TextExtent extent;
      SceneText text = levelText(label.caption(), label, pixelSize(label.font()), inside_.width(), extent);
      const double centre = plot.left + plot.width / 2.0;
      text.originX =
          std::clamp(centre - extent.width() / 2, inside_.left, inside_.right - extent.width()) - extent.inkLeft;
      text.baseline = std::min<double>(places.tituloX.top + extent.ascent, inside_.bottom - extent.descent);
      scene_.texts.push_back(std::move(text));
    }
    if (const platform::Label& label = control_.tituloY(); !label.caption().empty()) {
      TextExtent extent;
      SceneText text = levelText(label.caption(), label, pixelSize(label.font()), inside_.height(), extent);
      const double middle = plot.top + plot.height / 2.0;
      text.upward = true;
      // Clear of the y labels' boxes, its glyphs' tops towards the frame's edge.
      double labelsLeft = plot.left;
      for (const PixelRect& place : places.ejey) labelsLeft = std::min<double>(labelsLeft, place.left);
      text.originX = std::max(labelsLeft - 2 - extent.descent, inside_.left + extent.ascent);
      text.baseline =
          std::clamp(middle + extent.width() / 2, inside_.top + extent.width(), inside_.bottom) + extent.inkLeft;
      scene_.texts.push_back(std::move(text));
    }
  }

  // The legend: a box in the corner of the plot surface hiding the fewest points of the
  // curves, a row for each series with a sample of its line and its name. A name longer
  // than half the surface is cut with an ellipsis; the series keeps it whole.
  void addLegend(const PixelRect& plot) {
    const auto& series = control_.legend().rows;
    if (series.empty() || plot.empty()) return;
    const platform::Label& model = control_.ejex().item(0);
    const double size = pixelSize(model.font());
    constexpr double kPadding = 4, kSample = 18, kGap = 5;
    const double room = std::max(plot.width / 2.0 - kSample - kGap - 2 * kPadding, 10.0);
    std::vector<SceneText> names;
    std::vector<TextExtent> extents;
    double widest = 0, lineHeight = 0;
    for (std::size_t i = 0; i < series.size(); ++i) {
      std::u16string name =
          series[i].name.empty() ? u"serie " + platform::fromUtf8(std::to_string(i + 1)) : series[i].name;
      TextExtent extent = fonts_.measure(fonts_.shape(shownCodePoints(platform::toUtf8(name)), model.font()), size);
      while (extent.width() > room && name.size() > 1) {
        name.pop_back();
        extent = fonts_.measure(fonts_.shape(shownCodePoints(platform::toUtf8(name + u"…")), model.font()), size);
      }
      if (extent.width() > room)
        name.clear();
      else if (name.size() < (series[i].name.empty() ? name.size() : series[i].name.size()))
        name += u"…";
      SceneText text;
      text.shaped = fonts_.shape(shownCodePoints(platform::toUtf8(name)), model.font());
      extent = fonts_.measure(text.shaped, size);
      text.size = size;
      text.color = platform::resolveColor(platform::kSystemWindowText);
      text.bold = model.font().bold();
      text.italic = model.font().italic;
      widest = std::max(widest, extent.width());
      lineHeight = std::max(lineHeight, extent.height());
      names.push_back(std::move(text));
      extents.push_back(extent);
    }
    lineHeight = std::max(lineHeight, size) + 2;
    const double boxWidth = std::ceil(2 * kPadding + kSample + kGap + widest);
    const double boxHeight = std::ceil(2 * kPadding + lineHeight * static_cast<double>(series.size()));

    // The points of the curves as drawn, in the surface's pixels; grid and marks hide nothing.
    std::vector<std::vector<plot::SurfacePoint>> points(1);
    const platform::Rgb grid = platform::resolveColor(control_.legend().gridColor);
    const platform::Rgb marks = platform::resolveColor(control_.legend().tickMarkColor);
    // Each segment counts at its end and every 4 pixels along it, so a long straight stretch
    // of line hides as much as a curve drawn point by point would.
    constexpr double kSampleSpacing = 4;
    for (const platform::DrawnSegment s : control_.grafico().displayList().segments) {
      if (s.color == grid || s.color == marks) continue;
      const double x1 = s.x1 / platform::kTwipsPerPixel, y1 = s.y1 / platform::kTwipsPerPixel;
      const double x2 = s.x2 / platform::kTwipsPerPixel, y2 = s.y2 / platform::kTwipsPerPixel;
      const double steps = std::min(std::ceil(std::hypot(x2 - x1, y2 - y1) / kSampleSpacing), 4096.0);
      for (double k = 1; k <= steps; ++k) points[0].push_back({x1 + (x2 - x1) * k / steps, y1 + (y2 - y1) * k / steps});
      if (steps < 1) points[0].push_back({x2, y2});
    }
    const plot::LegendPlacement placed = plot::placeLegend(points, plot.width, plot.height, boxWidth, boxHeight, 6);
    const auto left = static_cast<int32_t>(std::lround(plot.left + placed.left));
    const auto top = static_cast<int32_t>(std::lround(plot.top + placed.top));
    const PixelRect box{left, top, static_cast<int32_t>(boxWidth), static_cast<int32_t>(boxHeight)};
    scene_.overlayFills.push_back({box, platform::resolveColor(control_.grafico().backColor())});
    const platform::Rgb edge = platform::resolveColor(kButtonShadow);
    for (const PixelRect& side :
         {PixelRect{box.left, box.top, box.width, 1}, PixelRect{box.left, box.bottom() - 1, box.width, 1},
          PixelRect{box.left, box.top, 1, box.height}, PixelRect{box.right() - 1, box.top, 1, box.height}})
      scene_.overlayFills.push_back({side, edge});
    for (std::size_t i = 0; i < series.size(); ++i) {
      const double rowTop = box.top + kPadding + lineHeight * static_cast<double>(i);
      const auto sampleTop = static_cast<int32_t>(std::lround(rowTop + lineHeight / 2 - 1));
      scene_.overlayFills.push_back(
          {{static_cast<int32_t>(box.left + kPadding), sampleTop, static_cast<int32_t>(kSample), 2},
           platform::resolveColor(series[i].color)});
      SceneText& text = names[i];
      text.originX = box.left + kPadding + kSample + kGap - extents[i].inkLeft;
      text.baseline = rowTop + (lineHeight - extents[i].height()) / 2 + extents[i].ascent;
      scene_.overlayTexts.push_back(std::move(text));
    }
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
