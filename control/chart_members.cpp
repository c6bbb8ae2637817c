// The chart's members beyond the specified ones: series, settings, the view, and the drawing
// that plans everything before it changes anything.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "control/curvetta_control.h"
#include "platform/recordsets/recordset.h"
#include "platform/runtime/exact_number_text.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::control {

namespace {

using platform::ErrorNumber;

// A setting that takes 0 or 1.
template <typename Enum>
Enum zeroOrOne(int16_t value, const char* setting) {
  // The setters call this while they fill a copy of the settings, so a refused value such as 2
  // raises before `settings_` has changed.
  if (value != 0 && value != 1)
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                              std::string(setting) + " is 0 or 1, not " + std::to_string(value));
  return static_cast<Enum>(value);
}

void checkSeriesIndex(int16_t index, std::size_t count) {
  // The sign is tested before the cast to an unsigned type. A chart of 3 series takes 0 to 2, and
  // an empty chart refuses each index.
  if (index < 0 || static_cast<std::size_t>(index) >= count)
    platform::raiseErrorAbout(ErrorNumber::SubscriptOutOfRange, "the chart has " + std::to_string(count) +
                                                                    " series, none at index " + std::to_string(index));
}

void checkRoomForSeries(std::size_t count) {
  // The count is taken before the new series joins, so a chart holding one less than `kMostSeries`
  // still takes one more.
  if (count >= kMostSeries)
    platform::raiseErrorAbout(ErrorNumber::Overflow,
                              "a chart holds at most " + std::to_string(kMostSeries) + " series");
}

bool shows(const platform::LabelArray& labels, const std::vector<std::u16string>& texts) {
  // Comparing the counts first keeps `item` from being asked for a label the array does not hold.
  if (labels.count() != static_cast<int16_t>(texts.size())) return false;
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (labels.item(static_cast<int16_t>(i)).caption() != texts[i]) return false;
  return true;
}

void writeLabels(platform::LabelArray& labels, const std::vector<std::u16string>& texts) {
  // The array gets its new size first, so that each text has a label to go to.
  labels.setCount(static_cast<int16_t>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) labels.item(static_cast<int16_t>(i)).setCaption(texts[i]);
}

}  // namespace

// Works in two halves: extents, plan and segment checks first, then the changes to settings,
// series, labels and surface. An error raised in the first half leaves the chart as it was.
// `added` is moved from only in the second half, so a caller must not use its series after a
// successful call.
void Curvetta::drawChart(const ChartSettings& settings, ChartSeries* added, Held held, bool storeExtents) {
  const bool keep = held == Held::Kept;
  // With no series left to draw, the new settings are still taken and the chart is emptied. Past
  // this point there is at least one series, which is why `data` can be dereferenced below.
  if ((!keep || series_.empty()) && added == nullptr) {
    settings_ = settings;
    clearSeries();
    return;
  }
  // The held series' extents are worked out once, for the first series added over them.
  std::optional<SeriesExtents> data;
  if (keep)
    for (ChartSeries& s : series_) data = data ? unionOf(*data, measuredExtents(s)) : measuredExtents(s);
  // The added series widens what the held ones span: held x from 0 to 10 and added x from 5 to 20
  // are planned as 0 to 20.
  if (added != nullptr) data = data ? unionOf(*data, measuredExtents(*added)) : measuredExtents(*added);
  ChartPlan plan = planChart(settings, *data, grafico_.scaleWidth(), grafico_.scaleHeight(), decimalSeparator_);
  // Only the added series is drawn where the surface is mapped as the plan maps.
  const bool over = keep && added != nullptr && showsPlan(plan, settings);
  if (added != nullptr) checkSegments(plan, *added);
  // Held series are checked only if they are about to be drawn again. When drawing over, their
  // segments stay on the surface; when not kept, they are dropped below.
  if (!over && keep)
    for (const ChartSeries& s : series_) checkSegments(plan, s);

  // Everything that could fail has: from here the plan is only carried out.
  settings_ = settings;
  // Dropping the old series before the push makes a replacing series number 0; otherwise the added
  // one is the last, which the drawing below relies on.
  if (!keep) series_.clear();
  if (added != nullptr) series_.push_back(std::move(*added));
  // The public extents change only on request, while the view shown is recorded on every draw.
  if (storeExtents) {
    maxX = plan.maxX;
    minX = plan.minX;
    maxY = plan.maxY;
    minY = plan.minY;
  }
  shownView_ = plan.view;
  // Places the points with the same view, scales and surface size as this drawing, so that
  // `getNearestPoint` answers for the picture now shown.
  drawnPoints_.placedIn(plan.view, settings.xScale == AxisScale::Logarithmic, settings.yScale == AxisScale::Logarithmic,
                        grafico_.scaleWidth(), grafico_.scaleHeight());
  // Labels that read as they did are left as they are.
  if (!shows(ejex_, plan.x.texts)) writeLabels(ejex_, plan.x.texts);
  if (!shows(ejey_, plan.y.texts)) writeLabels(ejey_, plan.y.texts);
  // The ticks are moved out of the plan, so this must follow the label writing above, which still
  // reads their texts.
  xTicks_ = std::move(plan.x);
  yTicks_ = std::move(plan.y);
  arrangeTickLabels();

  // Drawing changes the surface's foreground colour, so it is saved here and put back at the end.
  // Without that, a first series with no colour of its own would take the last colour drawn with
  // on the next draw.
  const platform::OleColor fore = grafico_.foreColor();
  if (over) {
    drawSeries(plan, series_.size() - 1, fore);
  } else {
    grafico_.cls();
    grafico_.setAutoRedraw(true);
    const auto drawLines = [&](platform::OleColor color, const std::vector<PlannedLine>& lines) {
      // An empty list returns before it sets a colour or refreshes, so a chart without a grid does
      // no work for one.
      if (lines.empty()) return;
      grafico_.setForeColor(color);
      grafico_.expectSegments(lines.size());
      for (const PlannedLine& l : lines) grafico_.line(l.x1, l.y1, l.x2, l.y2);
      grafico_.refresh();
    };
    // The grid under the marks, the marks under the curves, the first series under the others.
    drawLines(kGridColor, plan.grid);
    drawLines(kTickMarkColor, plan.marks);
    for (std::size_t i = 0; i < series_.size(); ++i) drawSeries(plan, i, fore);
  }
  grafico_.setForeColor(fore);
  // Recorded last, when the segment count covers the whole drawing. `showsPlan` compares against
  // this record to decide whether the next series can be drawn over the picture.
  drawn_ = SurfaceDrawing{settings_,
                          plan.view,
                          grafico_.scaleWidth(),
                          grafico_.scaleHeight(),
                          fore,
                          grafico_.backColor(),
                          decimalSeparator_,
                          grafico_.displayList().segments.size()};
}

bool Curvetta::showsPlan(const ChartPlan& plan, const ChartSettings& settings) const {
  // Any difference forces a full redraw: an added series that widens the view, a changed colour or
  // surface size, or a segment count that no longer matches. With nothing recorded the first test
  // fails and the rest is not read.
  return drawn_ && drawn_->settings == settings && drawn_->window == plan.view &&
         drawn_->width == grafico_.scaleWidth() && drawn_->height == grafico_.scaleHeight() &&
         drawn_->firstColor == grafico_.foreColor() && drawn_->backColor == grafico_.backColor() &&
         drawn_->decimalSeparator == decimalSeparator_ && drawn_->segments == grafico_.displayList().segments.size();
}

// Draws series `index` in its colour; the first series without a colour of its own takes
// `firstColor`.
void Curvetta::drawSeries(const ChartPlan& plan, std::size_t index, platform::OleColor firstColor) {
  const ChartSeries& s = series_[index];
  const platform::OleColor color = s.color.value_or(index == 0 ? firstColor : paletteColor(index));
  // Also keeps `size() - 1` below from wrapping round to a huge number for an empty series.
  if (s.size() < 2) return;
  // Set only once the series is known to draw a segment, as a series with none sets nothing.
  bool started = false;
  forEachSegment(plan, s, [&](float x1, float y1, float x2, float y2) {
    if (!started) {
      grafico_.setForeColor(color);
      // This is an upper figure: 5 points announce 4 segments, even if `forEachSegment` hands over
      // fewer.
      grafico_.expectSegments(s.size() - 1);
      started = true;
    }
    grafico_.line(x1, y1, x2, y2);
  });
  if (started) grafico_.refresh();
}

void Curvetta::applySettings(const ChartSettings& settings) {
  // Without series there is nothing to plan, so the settings wait for the first series. Otherwise
  // `drawChart` stores them, and only once the plan has succeeded.
  if (series_.empty()) {
    settings_ = settings;
    return;
  }
  drawChart(settings);
}

void Curvetta::restoreSpecifiedLabels() {
  series_.clear();
  // The placed points and the drawing record both describe the series just dropped. A stale point
  // would lead `getNearestPoint` to index into an empty list.
  drawnPoints_.forget();
  drawn_.reset();
  // Labels already at five each, with no tick places held, need no new arrangement.
  if (ejex_.count() == 5 && ejey_.count() == 5 && xTicks_.places.empty() && yTicks_.places.empty()) return;
  ejex_.setCount(5);
  ejey_.setCount(5);
  xTicks_ = {};
  yTicks_ = {};
  arrangeTickLabels();
}

platform::Variant Curvetta::addSeries(const platform::DoubleArray& tabla, const std::u16string& name) {
  checkRoomForSeries(series_.size());
  ChartSeries added = seriesFromTable(tabla, name, settings_.gaps);
  // If the draw raises, `added` is simply discarded and the chart keeps its earlier series and
  // picture.
  drawChart(settings_, &added);
  return {};
}

platform::Variant Curvetta::addSeriesFromRecordset(const platform::ObjectRef& records, int16_t col,
                                                   const std::u16string& name) {
  checkRoomForSeries(series_.size());
  const platform::RecordsetRef held = platform::asRecordset(records);
  // Declared after `held`, so it is destroyed first, while the recordset reference is still alive.
  const platform::Recordset::Use reading(*held);
  ChartSeries added = seriesFromRecordset(*held, col, name, settings_.gaps);
  drawChart(settings_, &added);
  return {};
}

platform::Variant Curvetta::clearSeries() {
  // `settings_` is not reset here; `drawChart` stores new settings just before calling this.
  restoreSpecifiedLabels();
  shownView_ = {};
  grafico_.cls();
  UserControl_Initialize();
  return {};
}

platform::OleColor Curvetta::seriesColor(std::size_t index) const {
  const ChartSeries& s = series_.at(index);
  // The same choice as in `drawSeries`, and the two must stay alike for the reported colour to be
  // the one drawn.
  return s.color.value_or(index == 0 ? grafico_.foreColor() : paletteColor(index));
}

platform::Variant Curvetta::setSeriesColor(int16_t index, platform::OleColor color) {
  checkSeriesIndex(index, series_.size());
  const platform::OleColor accepted = platform::acceptColor(color);
  // The colour is put back where the chart cannot be drawn in it.
  struct Recolouring {
    std::optional<platform::OleColor>& held;
    std::optional<platform::OleColor> before;
    bool drawn = false;
    // Runs on every way out, so an error raised by `drawChart` restores the former colour, or the
    // lack of one.
    ~Recolouring() {
      if (!drawn) held = before;
    }
  } recolouring{series_[static_cast<std::size_t>(index)].color, series_[static_cast<std::size_t>(index)].color};
  // The colour goes into the series before the draw, which reads it from there. `held` refers into
  // `series_`, so the list must not be cleared or grown until this function ends.
  recolouring.held = accepted;
  drawChart(settings_);
  recolouring.drawn = true;
  return {};
}

platform::Variant Curvetta::getSeriesColor(int16_t index) const {
  checkSeriesIndex(index, series_.size());
  return platform::Variant::longInteger(seriesColor(static_cast<std::size_t>(index)));
}

platform::Variant Curvetta::getSeriesName(int16_t index) const {
  checkSeriesIndex(index, series_.size());
  return platform::Variant::string(series_[static_cast<std::size_t>(index)].name);
}

void Curvetta::setXAxisTitle(const std::u16string& text) {
  settings_.xAxisTitle = text;
  tituloX_.setCaption(text);
  // The layout runs before the redraw, as `drawChart` plans from the surface's current size.
  // Unlike the settings below, the title is already stored if that draw raises.
  UserControl_Resize();
  if (!series_.empty()) drawChart(settings_);
}

void Curvetta::setYAxisTitle(const std::u16string& text) {
  settings_.yAxisTitle = text;
  tituloY_.setCaption(text);
  UserControl_Resize();
  if (!series_.empty()) drawChart(settings_);
}

void Curvetta::setTickStyle(int16_t style) {
  ChartSettings next = settings_;
  next.tickStyle = zeroOrOne<TickStyle>(style, "the tick style");
  applySettings(next);
}

void Curvetta::setShowGrid(int16_t show) {
  ChartSettings next = settings_;
  // Any value but 0 shows the grid, so -1 and 2 are accepted here though `setTickStyle` refuses
  // them.
  next.showGrid = show != 0;
  applySettings(next);
}

void Curvetta::setYHeadroom(double value) {
  // NaN needs the finite test, since `value < 0` is false for it. Zero is allowed.
  if (!std::isfinite(value) || value < 0)
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                              "the y headroom is a finite value of 0 or more, not " + platform::exactNumberText(value));
  ChartSettings next = settings_;
  next.yHeadroom = value;
  applySettings(next);
}

void Curvetta::setXScale(int16_t scale) {
  ChartSettings next = settings_;
  next.xScale = zeroOrOne<AxisScale>(scale, "the x scale");
  applySettings(next);
}

void Curvetta::setYScale(int16_t scale) {
  ChartSettings next = settings_;
  next.yScale = zeroOrOne<AxisScale>(scale, "the y scale");
  applySettings(next);
}

void Curvetta::setXAxisKind(int16_t kind) {
  ChartSettings next = settings_;
  next.xKind = zeroOrOne<AxisKind>(kind, "the x axis kind");
  applySettings(next);
}

void Curvetta::setTimeZone(const std::u16string& zone) {
  std::string name = platform::toUtf8(zone);
  // Taking each byte as unsigned keeps it in the range `tolower` accepts, also for the bytes of
  // non-ASCII text. "UTC" and "Utc" both become "utc"; the error below quotes the caller's own
  // spelling.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  ChartSettings next = settings_;
  if (name == "utc") {
    next.timeZone = TimeZoneChoice::Utc;
  } else if (name == "local") {
    next.timeZone = TimeZoneChoice::Local;
  } else {
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                              "the time zone is utc or local, not \"" + platform::toUtf8(zone) + "\"");
  }
  applySettings(next);
}

platform::Variant Curvetta::setView(double xmin, double xmax, double ymin, double ymax) {
  // Checked before the order of the bounds, because a NaN would make both `>=` tests false and
  // slip through.
  for (const double bound : {xmin, xmax, ymin, ymax})
    if (!std::isfinite(bound))
      platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                                "a view's bounds are finite, not " + platform::exactNumberText(bound));
  // Equal bounds are refused too: a view from 5 to 5 has no width to map onto the surface.
  if (xmin >= xmax)
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue, "a view's xmin is below its xmax, not " +
                                                                     platform::exactNumberText(xmin) +
                                                                     " >= " + platform::exactNumberText(xmax));
  if (ymin >= ymax)
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue, "a view's ymin is below its ymax, not " +
                                                                     platform::exactNumberText(ymin) +
                                                                     " >= " + platform::exactNumberText(ymax));
  ChartSettings next = settings_;
  next.view = ChartView{xmin, xmax, ymin, ymax};
  applySettings(next);
  return {};
}

platform::Variant Curvetta::autoView() {
  ChartSettings next = settings_;
  // Without a view of its own in the settings, the next plan is left to choose one.
  next.view.reset();
  applySettings(next);
  return {};
}

platform::Variant Curvetta::getNearestPoint(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y))
    platform::raiseErrorAbout(
        ErrorNumber::InvalidPropertyValue,
        "a pixel's place is finite, not " + platform::exactNumberText(x) + ", " + platform::exactNumberText(y));
  const std::optional<DrawnPoints::Found> found = drawnPoints_.nearest(series_, x, y);
  // An empty result, not an error, says that no point was found.
  if (!found) return {};
  const ChartSeries& s = series_[static_cast<std::size_t>(found->series)];
  auto point = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{0, 3}});
  const std::span<double> values = point->elements();
  // The point's own data values, not pixels, then its series and its place in it: the third point
  // of the second series ends in 1, 2.
  values[0] = s.xAt(found->index);
  values[1] = s.y[found->index];
  values[2] = found->series;
  values[3] = found->index;
  return platform::Variant::array(std::move(point));
}

}  // namespace tessil::control
