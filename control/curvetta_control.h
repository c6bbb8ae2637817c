// Curvetta: the line-graph control, its extents, its elements and its members.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/chart_plan.h"
#include "control/chart_series.h"
#include "control/chart_settings.h"
#include "control/drawn_points.h"
#include "control/host_services.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/color.h"
#include "platform/elements/control_surface.h"
#include "platform/elements/frame.h"
#include "platform/elements/label.h"
#include "platform/elements/label_array.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/object.h"
#include "platform/elements/picture_box.h"
#include "platform/runtime/variant.h"

namespace tessil::control {

/// One control instance. Creating it builds the element tree from the design settings and
/// runs the creation handler; the host then sizes it (`resize`) and shows it (`show`).
/// Every member raises platform::RuntimeError on failure and rolls nothing back.
class Curvetta {
 public:
  explicit Curvetta(HostServices services = {});
  Curvetta(const Curvetta&) = delete;
  Curvetta& operator=(const Curvetta&) = delete;

  // Host side: sizing and showing raise the resize and show events.
  /// Gives the control surface a size in twips and raises the resize event.
  void resize(float width, float height);
  /// Raises the show event.
  void show();

  // Event handlers.
  void UserControl_Initialize();
  void UserControl_Resize();
  void UserControl_Show();

  // Appearance properties (write-only).
  void setGraphBackColor(platform::OleColor color);
  void setGraphForeColor(platform::OleColor color);
  void setXAxeColor(platform::OleColor color);
  void setYAxeColor(platform::OleColor color);
  void setAxesFontSize(int16_t size);
  void setTitle(const std::u16string& title);
  void setTitleForecolor(platform::OleColor color);
  void setTitleFontSize(int16_t size);

  // Drawing methods; each returns an empty variant.
  platform::Variant drawFromRecordset(const platform::ObjectRef& records, int16_t col);
  platform::Variant drawPolynomial(const platform::DoubleArray& coef, double a, double b, double h, int16_t mx);
  platform::Variant drawLinear(const platform::DoubleArray& tabla, int16_t col);

  // Extent queries.
  double getMaxX() const noexcept { return maxX; }
  double getMaxY() const noexcept { return maxY; }
  double getMinX() const noexcept { return minX; }
  double getMinY() const noexcept { return minY; }

  /// Writes the plot surface's persistent image as a bitmap file; returns an empty variant.
  platform::Variant saveGraph(const std::u16string& path);

  // The chart beyond the specified members, as the dispatch interface calls them: flags are
  // 16-bit integers (0 false, any other true), and every query but the doubles answers with
  // a variant. A member that fails leaves the chart, its settings and its series as they were.
  /// Draws one more series over the chart: every series is drawn again to the union of
  /// their extents, and the labels rewritten. A 33rd series is error 6.
  platform::Variant addSeries(const platform::DoubleArray& tabla, const std::u16string& name);
  /// addSeries for a recordset's records, read as drawFromRecordset reads them.
  platform::Variant addSeriesFromRecordset(const platform::ObjectRef& records, int16_t col, const std::u16string& name);
  /// Leaves the chart as after creation: no series, extents 0, the creation's labels, a
  /// clear surface. The settings stay.
  platform::Variant clearSeries();
  /// The number of series, a 16-bit integer.
  platform::Variant getSeriesCount() const { return platform::Variant::integer(static_cast<int16_t>(series_.size())); }
  /// Error 9 for an index (from 0) the chart has no series at.
  platform::Variant setSeriesColor(int16_t index, platform::OleColor color);
  /// The colour series `index` is drawn in, a 32-bit colour value.
  platform::Variant getSeriesColor(int16_t index) const;
  platform::Variant getSeriesName(int16_t index) const;
  void setXAxisTitle(const std::u16string& text);
  platform::Variant getXAxisTitle() const { return platform::Variant::string(settings_.xAxisTitle); }
  void setYAxisTitle(const std::u16string& text);
  platform::Variant getYAxisTitle() const { return platform::Variant::string(settings_.yAxisTitle); }
  void setShowLegend(int16_t show) { settings_.showLegend = show != 0; }
  platform::Variant getShowLegend() const { return platform::Variant::boolean(settings_.showLegend); }
  /// 0 or 1 (TickStyle); anything else is error 380.
  void setTickStyle(int16_t style);
  platform::Variant getTickStyle() const {
    return platform::Variant::integer(static_cast<int16_t>(settings_.tickStyle));
  }
  void setShowGrid(int16_t show);
  platform::Variant getShowGrid() const { return platform::Variant::boolean(settings_.showGrid); }
  /// What the specified ticks add to the largest y: finite and not negative, else error 380.
  void setYHeadroom(double value);
  double getYHeadroom() const noexcept { return settings_.yHeadroom; }
  /// 0 or 1 (AxisScale); anything else is error 380. A log scale over values at or below 0
  /// is error 5.
  void setXScale(int16_t scale);
  platform::Variant getXScale() const { return platform::Variant::integer(static_cast<int16_t>(settings_.xScale)); }
  void setYScale(int16_t scale);
  platform::Variant getYScale() const { return platform::Variant::integer(static_cast<int16_t>(settings_.yScale)); }
  /// 0 or 1 (AxisKind); anything else is error 380.
  void setXAxisKind(int16_t kind);
  platform::Variant getXAxisKind() const { return platform::Variant::integer(static_cast<int16_t>(settings_.xKind)); }
  /// "utc" or "local" (the host's TZ), in any case; anything else is error 380.
  void setTimeZone(const std::u16string& zone);
  platform::Variant getTimeZone() const {
    return platform::Variant::string(settings_.timeZone == TimeZoneChoice::Local ? u"local" : u"utc");
  }
  /// Whether a NaN or a Null breaks the line rather than ending the draw with error 6 or 94.
  void setGaps(int16_t on) { settings_.gaps = on != 0; }
  platform::Variant getGaps() const { return platform::Variant::boolean(settings_.gaps); }
  /// Maps this window of the data onto the surface; xmin >= xmax or ymin >= ymax is error 380.
  platform::Variant setView(double xmin, double xmax, double ymin, double ymax);
  /// Maps the data's extents again.
  platform::Variant autoView();
  /// The window of the data the surface shows: the view set, else the one last drawn.
  double getViewMinX() const noexcept { return shownView().minX; }
  double getViewMaxX() const noexcept { return shownView().maxX; }
  double getViewMinY() const noexcept { return shownView().minY; }
  double getViewMaxY() const noexcept { return shownView().maxY; }
  /// The kept point drawn nearest to the pixel (x, y) of the plot surface, counted from its
  /// top-left corner, of those drawn inside it: a one-dimensional array of its x, its y, its
  /// series' index (from 0) and its index in the series (from 0); Empty when no point was
  /// drawn inside the surface. A place that is not finite is error 380.
  platform::Variant getNearestPoint(double x, double y) const;

  const ChartSettings& chartSettings() const noexcept { return settings_; }
  const std::vector<ChartSeries>& series() const noexcept { return series_; }
  /// The colour series `index` is drawn in.
  platform::OleColor seriesColor(std::size_t index) const;
  /// The places of the round ticks along each axis (0 low end, 1 high end); empty for the
  /// specified five labels.
  const AxisLabels& xTicks() const noexcept { return xTicks_; }
  const AxisLabels& yTicks() const noexcept { return yTicks_; }
  /// The axis titles' labels; their captions are empty unless a title is set.
  const platform::Label& tituloX() const noexcept { return tituloX_; }
  const platform::Label& tituloY() const noexcept { return tituloY_; }

  // The element tree, for hosts that paint or inspect the control.
  const platform::ControlSurface& userControl() const noexcept { return userControl_; }
  const platform::Frame& cuadroGrafico() const noexcept { return cuadroGrafico_; }
  const platform::PictureBox& grafico() const noexcept { return grafico_; }
  const platform::Label& titulo() const noexcept { return titulo_; }
  const platform::LabelArray& ejex() const noexcept { return ejex_; }
  const platform::LabelArray& ejey() const noexcept { return ejey_; }

  /// The decimal separator the tick labels are written and read back with.
  char16_t decimalSeparator() const noexcept { return decimalSeparator_; }
  void setDecimalSeparator(char16_t separator) noexcept { decimalSeparator_ = separator; }
  void setSurfaceObserver(platform::SurfaceObserver* observer) noexcept { grafico_.setObserver(observer); }
  void setMessageBox(platform::MessageBoxService* messageBox) noexcept;

 private:
  void arrangeTickLabels();
  platform::MessageBoxService& messageBox() noexcept { return *messageBox_; }
  // What a chart drawing does with the series held.
  enum class Held { Kept, Replaced };
  // The new drawing: plans the series held (none where `held` is Replaced) and `added` (if
  // any) with `settings`, and only once all of it is worked out stores them and draws. Where
  // the plan maps as the surface's drawing was mapped, `added` alone is drawn over it;
  // otherwise everything is drawn again. `storeExtents` is false for drawPolynomial, which
  // leaves them.
  void drawChart(const ChartSettings& settings, ChartSeries* added = nullptr, Held held = Held::Kept,
                 bool storeExtents = true);
  // drawChart with new settings where the chart holds series; the settings alone otherwise.
  void applySettings(const ChartSettings& settings);
  // Whether the surface shows the drawing of `plan` with `settings` of every series held.
  bool showsPlan(const ChartPlan& plan, const ChartSettings& settings) const;
  void drawSeries(const ChartPlan& plan, std::size_t index, platform::OleColor firstColor);
  // Before a specified drawing member draws as specified: five labels at the quarter points.
  void restoreSpecifiedLabels();
  ChartView shownView() const noexcept { return settings_.view.value_or(shownView_); }
  void placeAxisTitles();

  // Instance state, in declaration order.
  double maxX = 0;
  double minX = 0;
  double maxY = 0;
  double minY = 0;

  platform::ControlSurface userControl_{"UserControl"};
  platform::Frame cuadroGrafico_{"cuadroGrafico"};
  platform::PictureBox grafico_{"grafico"};
  platform::Label titulo_{"titulo"};
  platform::LabelArray ejey_{"ejey", 5};
  platform::LabelArray ejex_{"ejex", 5};

  platform::Label tituloX_{"tituloX"};
  platform::Label tituloY_{"tituloY"};
  ChartSettings settings_;
  std::vector<ChartSeries> series_;
  ChartView shownView_{};
  DrawnPoints drawnPoints_;
  AxisLabels xTicks_;
  AxisLabels yTicks_;
  // What the surface shows as drawChart last drew it: the series held, mapped by this window
  // onto a surface this size with these settings, the first in this colour, in this many
  // segments. Gone once anything else draws on the surface or the series held change.
  struct SurfaceDrawing {
    ChartSettings settings;
    ChartView window;
    float width, height;
    platform::OleColor firstColor, backColor;
    char16_t decimalSeparator;
    std::size_t segments;
  };
  std::optional<SurfaceDrawing> drawn_;

  char16_t decimalSeparator_;
  platform::StandardErrorMessageBox standardErrorBox_;
  platform::MessageBoxService* messageBox_;
};

}  // namespace tessil::control
