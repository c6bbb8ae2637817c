// What a view may do to the chart it shows when its user explores it: the control's view
// members, called by the host that holds the control.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "control/chart_settings.h"
#include "platform/runtime/variant.h"

namespace tessil::host {

/// Data read anew for each view, as a query reduced to the view's pixel columns is. A view
/// reads on a worker thread of its own and shows what it read on the control's thread, so
/// the reading never holds up the user.
class ViewReading {
 public:
  /// What one read returned, for `show`.
  using Rows = std::shared_ptr<const void>;
  /// Reads what `view` (none: the data's extents) shows on a surface `pixelWidth` columns
  /// wide. Runs on the view's worker thread, one read at a time; raises the runtime error.
  virtual Rows read(const std::optional<control::ChartView>& view, int32_t pixelWidth) = 0;
  /// Ends the read running on the worker soon, with an error (sqlite3_interrupt,
  /// PQcancel); called from the control's thread, and harmless when no read runs.
  virtual void cancel() noexcept = 0;
  /// Draws `rows`, read for `view`, on the control: the control's thread, after the read.
  virtual void show(const std::optional<control::ChartView>& view, const Rows& rows) = 0;

  virtual ~ViewReading() = default;
};

/// Changes the window of the data a control shows. Each call redraws the chart as the
/// member does, so the view hears the surface's notices as for any drawing; the control's
/// error is raised.
class ChartExplorer {
 public:
  /// setView with the view's four bounds.
  virtual void showView(const control::ChartView& view) = 0;
  /// autoView: the data's extents again.
  virtual void showDataExtents() = 0;
  /// A kept point as getNearestPoint finds it: its x and y, its series (from 0) and its
  /// place in the series.
  struct Point {
    double x, y;
    int32_t series;
    uint32_t index;
  };
  /// getNearestPoint: the kept point the last drawing put nearest to the surface pixel
  /// (px, py), counted from the surface's top-left corner; none where none was drawn.
  virtual std::optional<Point> nearestPoint(double px, double py) = 0;
  /// Where the data is read anew for each view, the reading that does it; none where the
  /// kept points are drawn again (showView and showDataExtents do it all).
  virtual ViewReading* reading() noexcept { return nullptr; }

 protected:
  ~ChartExplorer() = default;
};

/// An explorer that calls the members by name, as the host calls every other member.
class MemberExplorer final : public ChartExplorer {
 public:
  using MemberCall = std::function<platform::Variant(std::string_view, std::span<const platform::Variant>)>;
  explicit MemberExplorer(MemberCall call) : call_(std::move(call)) {}

  void showView(const control::ChartView& view) override;
  void showDataExtents() override;
  std::optional<Point> nearestPoint(double px, double py) override;
  ViewReading* reading() noexcept override { return reading_; }
  /// From now on each view is read anew by `reading` (none: the kept points are drawn).
  void readWith(ViewReading* reading) noexcept { reading_ = reading; }

 private:
  MemberCall call_;
  ViewReading* reading_ = nullptr;
};

}  // namespace tessil::host
