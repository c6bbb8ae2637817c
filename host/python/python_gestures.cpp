// The gestures through the control's own gesture arithmetic, which the window shares.
#include "host/python/python_gestures.h"

#include "control/gesture_views.h"
#include "host/hosting/element_tree.h"
#include "host/hosting/picture_elements.h"
#include "painting/element_places.h"
#include "platform/runtime/utf16.h"
#include "tessil/curvetta.h"

namespace tessil::python {

namespace {

// Both conversions fill the fields by position, so the order minX, maxX, minY, maxY must stay the
// same in the two view types.
control::ChartView controlView(const View& v) { return {v.minX, v.maxX, v.minY, v.maxY}; }
View typedView(const control::ChartView& v) { return {v.minX, v.maxX, v.minY, v.maxY}; }

const control::Curvetta& treeOf(const Chart& chart) { return host::elementTreeOf(chart.curvetta(), "to explore"); }

}  // namespace

PixelRect ChartGestures::surface() const {
  // Placed anew on each call, so the rectangle follows the control's current size.
  const host::PixelRect r = host::placeElements(host::elementsOf(treeOf(chart_))).grafico;
  return {r.left, r.top, r.width, r.height};
}

View ChartGestures::startView() const { return typedView(control::gestureStartView(treeOf(chart_))); }

// The gestures that change the view ask this first. The strict comparisons also turn away a view
// with a NaN bound, as those compare false.
bool ChartGestures::explorable() const {
  const control::Curvetta& tree = treeOf(chart_);
  if (tree.series().empty()) return false;
  const control::ChartView view = control::gestureStartView(tree);
  const control::GestureSurface surface = control::gestureSurface(tree);
  return view.minX < view.maxX && view.minY < view.maxY && surface.pixelWidth > 0 && surface.pixelHeight > 0;
}

// A gesture that leaves the view as it was draws nothing, unless the chart is drawn as the
// drawing members specify: then the view is set, and the chart drawn from it from now on.
void ChartGestures::show(const View& view) {
  const control::Curvetta& tree = treeOf(chart_);
  if (controlView(view) == control::gestureStartView(tree) && !tree.chartSettings().drawsAsSpecified()) return;
  // The hover's points were placed for the old view, so they go before the new one is set;
  // nearest() places them again when next asked. The early return above keeps them, as nothing
  // moved.
  forget();
  chart_.setView(view);
}

void ChartGestures::wheel(double notches, double x, double y, bool shift, bool ctrl) {
  if (notches == 0 || !explorable()) return;
  const control::Curvetta& tree = treeOf(chart_);
  const PixelRect place = surface();
  // The gesture arithmetic counts pixels from the surface's corner: with the surface's left at 40,
  // control pixel 50 becomes 10.
  show(typedView(control::wheelView(control::gestureStartView(tree), notches, x - place.left, y - place.top,
                                    control::gestureSurface(tree), control::wheelAxes(shift, ctrl))));
}

bool ChartGestures::key(std::string_view name) {
  std::optional<control::ViewKey> key;
  if (name == "+") key = control::ViewKey::ZoomIn;
  if (name == "-") key = control::ViewKey::ZoomOut;
  if (name == "left") key = control::ViewKey::Left;
  if (name == "right") key = control::ViewKey::Right;
  if (name == "up") key = control::ViewKey::Up;
  if (name == "down") key = control::ViewKey::Down;
  // False means the name is no gesture key. A known key answers true even when the chart cannot be
  // explored and nothing changes.
  if (!key) return false;
  if (!explorable()) return true;
  const control::Curvetta& tree = treeOf(chart_);
  show(typedView(control::keyView(control::gestureStartView(tree), *key, control::gestureSurface(tree))));
  return true;
}

bool ChartGestures::band(double x1, double y1, double x2, double y2) {
  if (!explorable()) return false;
  const control::Curvetta& tree = treeOf(chart_);
  const PixelRect place = surface();
  const auto view = control::bandView(control::gestureStartView(tree), x1 - place.left, y1 - place.top, x2 - place.left,
                                      y2 - place.top, control::gestureSurface(tree));
  // bandView gives no view for a rectangle it declines; the chart then stays untouched.
  if (!view) return false;
  show(typedView(*view));
  return true;
}

void ChartGestures::panFrom(const View& start, double dx, double dy) {
  if (!explorable()) return;
  // Works from the caller's `start`, not the view shown, so dx and dy are totals since the drag
  // began: moves of 5 and then 3 pixels are passed as 5, then 8. Being differences, they need no
  // surface offset.
  show(typedView(control::panView(controlView(start), dx, dy, control::gestureSurface(treeOf(chart_)))));
}

void ChartGestures::zoom(double factor, double x, double y, control::ZoomAxes axes) {
  if (!explorable()) return;
  const control::Curvetta& tree = treeOf(chart_);
  const PixelRect place = surface();
  show(typedView(control::zoomView(control::gestureStartView(tree), factor, x - place.left, y - place.top,
                                   control::gestureSurface(tree), axes)));
}

std::optional<ChartGestures::Hover> ChartGestures::nearest(double x, double y) {
  const control::Curvetta& tree = treeOf(chart_);
  // Needs only a series, not an explorable view, unlike the gestures above.
  if (tree.series().empty()) return std::nullopt;
  const PixelRect place = surface();
  // Built on the first question and reused for later pointer moves. A change to the chart made
  // outside show() must be followed by forget(), or answers come from the old places.
  if (!points_) points_.emplace(tree);
  const auto found = points_->nearest(x - place.left, y - place.top);
  if (!found) return std::nullopt;
  // The found place is relative to the surface, so its corner is added back to give control
  // pixels.
  return Hover{found->x,
               found->y,
               found->px + place.left,
               found->py + place.top,
               platform::toUtf8(found->seriesName),
               platform::toUtf8(control::readoutText(*found, tree.chartSettings(), tree.decimalSeparator()))};
}

}  // namespace tessil::python
