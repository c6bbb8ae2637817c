// The typed chart for Python: points in, extents and properties out, errors that name the point.
#include "host/python/python_chart.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/hosting/element_tree.h"
#include "host/console/number_text.h"
#include "host/python/python_arguments.h"
#include "host/python/python_control.h"
#include "host/python/python_double.h"
#include "host/python/python_errors.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/variant.h"
#include "reduce/table_reduction.h"
#include "tessil/chart.h"
#include "tessil/curvetta.h"

namespace tessil::python {

namespace py = pybind11;

namespace {

using platform::ErrorNumber;

constexpr float kTwipsPerPixel = 15;

// Sizes a host hands over are singles; a finite value beyond the single range overflows,
// a non-finite one is left for the control surface to refuse.
float twipsOf(double pixels) {
  const double twips = pixels * kTwipsPerPixel;
  return std::isfinite(twips) ? platform::toSingle(twips) : static_cast<float>(twips);
}

std::string hexOf(Color color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

// A font size as the call-script host prints the single it is kept in: 12, 8.25.
double pointsOf(float size) { return std::stod(host::singleText(size)); }

// The first value neither x nor y may hold, as "y[3] is NaN"; empty when every one is finite.
std::string firstNonFinite(std::span<const double> x, std::span<const double> y) {
  return python::firstNonFinite(
      x.size(), [&](int axis, std::size_t i) { return (axis == 0 ? x : y)[i]; },
      [](int axis, std::size_t i) { return std::string(axis == 0 ? "x" : "y") + "[" + std::to_string(i) + "]"; });
}

[[noreturn]] void overflow(const std::string& why) {
  platform::raiseError(ErrorNumber::Overflow,
                       platform::describeError(static_cast<int32_t>(ErrorNumber::Overflow)) + ": " + why);
}

// The axes a zoom changes, by the names tessil.Chart.zoom takes.
ZoomAxes zoomAxesNamed(const std::string& name) {
  if (name == "x") return ZoomAxes::X;
  if (name == "y") return ZoomAxes::Y;
  if (name == "both") return ZoomAxes::Both;
  platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                            "a zoom's axes are \"x\", \"y\" or \"both\", not \"" + name + "\"");
}

// A key's step by the names the widget gives them.
ViewStep viewStepNamed(const std::string& name) {
  if (name == "in") return ViewStep::ZoomIn;
  if (name == "out") return ViewStep::ZoomOut;
  if (name == "left") return ViewStep::Left;
  if (name == "right") return ViewStep::Right;
  if (name == "up") return ViewStep::Up;
  if (name == "down") return ViewStep::Down;
  platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue, "no view step is named \"" + name + "\"");
}

View viewOf(const std::tuple<double, double, double, double>& v) {
  return View{std::get<0>(v), std::get<1>(v), std::get<2>(v), std::get<3>(v)};
}

py::tuple tupleOf(const View& v) { return py::make_tuple(v.minX, v.maxX, v.minY, v.maxY); }

py::object viewOrNone(const std::optional<View>& v) { return v ? py::object(tupleOf(*v)) : py::object(py::none()); }

// Seconds as the typed API's milliseconds; a time that is not finite, or past what they
// hold, is refused naming what it was for (a negative one is left to the chart to refuse).
std::chrono::milliseconds millisecondsOf(double seconds, const std::string& what) {
  const double milliseconds = std::round(seconds * 1000);
  if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 1e15)
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                              what + " is a finite number of seconds, not " + host::doubleText(seconds));
  return std::chrono::milliseconds{static_cast<std::chrono::milliseconds::rep>(milliseconds)};
}

// A reader of a chart's query source for other views, for a thread of the host's own:
// read() runs without the interpreter's lock, and cancel() may come from any thread.
class PythonViewReader {
 public:
  explicit PythonViewReader(std::unique_ptr<ViewReader> reader) : reader_(std::move(reader)) {}
  std::shared_ptr<ViewRows> read(const std::tuple<double, double, double, double>& view, int32_t pixelWidth) {
    const View wanted = viewOf(view);
    py::gil_scoped_release released;
    return std::make_shared<ViewRows>(reader_->read(wanted, pixelWidth));
  }
  // The whole query as autoView draws it, for show_view to draw without reading.
  std::shared_ptr<ViewRows> readWhole() {
    py::gil_scoped_release released;
    return std::make_shared<ViewRows>(reader_->readWhole());
  }
  void cancel() { reader_->cancel(); }
  int32_t pixelWidth() const { return reader_->pixelWidth(); }
  py::object homeView() const { return viewOrNone(reader_->homeView()); }
  py::object viewSet() const { return viewOrNone(reader_->viewSet()); }

 private:
  std::unique_ptr<ViewReader> reader_;
};

class TypedChart {
 public:
  TypedChart(double width, double height) : chart_(Twips{twipsOf(width), twipsOf(height)}) {}

  void resize(double width, double height, bool readView) {
    chart_.resizeTwips(twipsOf(width), twipsOf(height), readView ? ViewRead::Here : ViewRead::ByHost);
  }

  // Draws x against y; past the control's point limit, reduced to the plot's pixel columns
  // when `reduce` says so, refused from the lengths alone otherwise.
  void plot(const py::handle& x, const py::handle& y, bool reduce) {
    PythonSeries xs(x, "x");
    PythonSeries ys(y, "y");
    const bool tooMany = tooManyPoints(xs, ys, reduce);
    const std::span<const double> xv = xs.values();
    const std::span<const double> yv = ys.values();
    std::vector<double> kept;
    if (tooMany) kept = reduced(xv, yv);
    try {
      py::gil_scoped_release released;
      if (tooMany) {
        const std::size_t n = kept.size() / 2;
        std::vector<double> rx(n), ry(n);
        for (std::size_t i = 0; i < n; ++i) rx[i] = kept[2 * i], ry[i] = kept[2 * i + 1];
        chart_.drawLinear(rx, ry);
      } else {
        chart_.drawLinear(xv, yv);
      }
    } catch (const Error& error) {
      if (error.number() != static_cast<int32_t>(ErrorNumber::Overflow)) throw;
      // The control says only "Overflow": name what overflowed.
      if (const std::string bad = firstNonFinite(xv, yv); !bad.empty()) refuseNonFinite(bad);
      if (tooMany)
        overflow("even reduced to the plot's pixel columns there are " + std::to_string(kept.size() / 2) +
                 " points, more than the 32,767 the control draws");
      throw;
    }
  }

  // The point table of a series added over the chart: past the point limit reduced, as
  // plot reduces, to the pixel columns of the series' own x range (at least as fine as the
  // chart's, whose range holds it), refused from the lengths alone without `reduce`.
  PythonArray seriesTable(const py::handle& x, const py::handle& y, bool reduce) {
    PythonSeries xs(x, "x");
    PythonSeries ys(y, "y");
    if (!tooManyPoints(xs, ys, reduce)) return PythonArray::pointTable(x, y);
    const std::vector<double> kept = reduced(xs.values(), ys.values());
    const auto n = static_cast<int32_t>(kept.size() / 2);
    auto tabla = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{1, 2}, {1, n}});
    // First subscript fastest: the x, y pairs as they were kept.
    std::copy(kept.begin(), kept.end(), tabla->elements().begin());
    return PythonArray(platform::OwnedVariantValue(platform::Variant::array(std::move(tabla))));
  }

  void plotPolynomial(const py::handle& coefficients, double start, double stop, double step) {
    PythonSeries values(coefficients, "coefficients");
    const std::span<const double> c = values.values();
    py::gil_scoped_release released;
    chart_.drawPolynomial(c, start, stop, step);
  }

  // Whether x and y are past the point limit, and so to be reduced; an error when their
  // lengths differ, or when they are past it and `reduce` is off.
  static bool tooManyPoints(const PythonSeries& xs, const PythonSeries& ys, bool reduce) {
    if (xs.size() != ys.size()) throw py::value_error("x and y must have the same length");
    const bool tooMany = xs.size() > kMostPoints;
    if (tooMany && !reduce)
      refuseTooManyPoints(xs.size(), "plot(x, y, reduce=True) draws more, reduced to what the plot shows");
    return tooMany;
  }

  // The points table --reduce keeps: of each run in one pixel column the first, the last,
  // the lowest and the highest, as x, y pairs.
  std::vector<double> reduced(std::span<const double> x, std::span<const double> y) {
    double minX = 0, maxX = 0;
    bool seeded = false;
    for (const double v : x) {
      if (!std::isfinite(v)) continue;
      if (!seeded || v < minX) minX = v;
      if (!seeded || v > maxX) maxX = v;
      seeded = true;
    }
    plot::TableReduction reduction(host::elementTreeOf(chart_.curvetta(), "to reduce").grafico(), minX, maxX);
    std::vector<double> points;
    for (std::size_t i = 0; i < x.size(); ++i) reduction.add(x[i], y[i], points);
    reduction.end(points);
    return points;
  }

  py::tuple extents() const {
    const Extents e = chart_.extents();
    return py::make_tuple(doubleOf(e.maxX), doubleOf(e.minX), doubleOf(e.maxY), doubleOf(e.minY));
  }

  std::string title() const { return chart_.title(); }
  std::string color(const std::string& member) const {
    if (member == "setGraphBackColor") return hexOf(chart_.graphBackColor());
    if (member == "setGraphForeColor") return hexOf(chart_.graphForeColor());
    if (member == "setXAxeColor") return hexOf(chart_.xAxeColor());
    if (member == "setYAxeColor") return hexOf(chart_.yAxeColor());
    if (member == "setTitleForecolor") return hexOf(chart_.titleForecolor());
    throw py::value_error("no colour is set by " + member);
  }
  py::tuple view() const { return tupleOf(chart_.view()); }
  // A view change redraws the chart, and one with a query source reads it again: other
  // Python threads run meanwhile, as they do while a plot draws.
  void setView(double minX, double maxX, double minY, double maxY) {
    py::gil_scoped_release released;
    chart_.setView(View{minX, maxX, minY, maxY});
  }
  void autoView() {
    py::gil_scoped_release released;
    chart_.autoView();
  }

  // A query the chart keeps as its source: in a view it is read again for that view, and it
  // can be followed as its table grows.
  void plotSqlite(const std::string& path, const std::string& sql, int32_t column, bool reduce) {
    py::gil_scoped_release released;
    chart_.drawFromRecordset(SqliteQuery{path, sql, reduce}, column);
  }
  void plotPostgres(const std::string& conninfo, const std::string& sql, int32_t column, bool reduce,
                    const std::string& notify, bool allowPrivilegedRole) {
    PostgresQuery query{conninfo, sql, reduce, allowPrivilegedRole};
    query.notifyChannel = notify;
    py::gil_scoped_release released;
    chart_.drawFromRecordset(query, column);
  }
  void follow(double seconds) {
    const auto interval = millisecondsOf(seconds, "a follow's interval");
    py::gil_scoped_release released;
    chart_.follow(interval);
  }
  bool poll(double seconds) {
    const auto wait = millisecondsOf(seconds, "a poll's wait");
    py::gil_scoped_release released;
    return chart_.poll(wait);
  }
  void stopFollowing() { chart_.stopFollowing(); }
  bool following() const { return chart_.following(); }

  // The gestures, in pixels of the plot surface from its top-left corner.
  void zoom(double factor, double x, double y, const std::string& axes) {
    const ZoomAxes named = zoomAxesNamed(axes);
    py::gil_scoped_release released;
    chart_.zoom(factor, {x, y}, named);
  }
  void pan(double dx, double dy) {
    py::gil_scoped_release released;
    chart_.pan(dx, dy);
  }
  py::object nearestPoint(double x, double y) const {
    const std::optional<NearestPoint> found = chart_.nearestPoint(x, y);
    if (!found) return py::none();
    return py::make_tuple(found->x, found->y, found->series, found->seriesIndex, found->index);
  }
  std::string readout(double x, double y, const std::string& series, int32_t seriesIndex, uint32_t index) const {
    return chart_.readout(NearestPoint{x, y, series, seriesIndex, index});
  }

  // A view read on another thread, drawn here once its rows have come.
  std::unique_ptr<PythonViewReader> viewReader() const {
    std::unique_ptr<ViewReader> reader = chart_.viewReader();
    if (!reader) return nullptr;
    return std::make_unique<PythonViewReader>(std::move(reader));
  }
  void showView(const std::tuple<double, double, double, double>& view, const ViewRows& rows) {
    const View shown = viewOf(view);
    py::gil_scoped_release released;
    chart_.showView(shown, rows);
  }

  // The views the widget's gestures lead to from `from`, shown later (or not at all).
  using ViewTuple = std::tuple<double, double, double, double>;
  py::tuple wheeledView(const ViewTuple& from, double notches, double x, double y, const std::string& axes) const {
    return tupleOf(chart_.wheeledView(viewOf(from), notches, {x, y}, zoomAxesNamed(axes)));
  }
  py::tuple pannedView(const ViewTuple& from, double dx, double dy) const {
    return tupleOf(chart_.pannedView(viewOf(from), dx, dy));
  }
  py::tuple steppedView(const ViewTuple& from, const std::string& step) const {
    return tupleOf(chart_.steppedView(viewOf(from), viewStepNamed(step)));
  }
  py::tuple bandedView(const ViewTuple& from, double x1, double y1, double x2, double y2) const {
    return tupleOf(chart_.bandedView(viewOf(from), {x1, y1}, {x2, y2}));
  }
  py::tuple plotArea() const {
    const PixelRect r = chart_.plotArea();
    return py::make_tuple(r.left, r.top, r.width, r.height);
  }

  py::tuple size() const {
    const PixelRect bounds = chart_.bounds();
    return py::make_tuple(bounds.width, bounds.height);
  }

  // Paints the control into a writable buffer of the caller's (a QImage's bits, a bytearray,
  // a numpy array): width x height 32-bit pixels 0xAARRGGBB in native byte order, `stride`
  // bytes a row. The buffer is checked to hold them before anything is written.
  void paintInto(const py::buffer& buffer, int32_t width, int32_t height, int32_t stride, int32_t scale) const {
    const py::buffer_info info = buffer.request(true);
    if (!contiguous(info))
      platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue, "a picture buffer must be one contiguous block");
    const auto bytes = static_cast<uint64_t>(info.size) * static_cast<uint64_t>(info.itemsize);
    const uint64_t needed =
        width > 0 && height > 0 && stride > 0
            ? static_cast<uint64_t>(stride) * static_cast<uint64_t>(height - 1) + 4 * static_cast<uint64_t>(width)
            : 0;
    if (bytes < needed)
      platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                                "a picture buffer of " + std::to_string(bytes) + " bytes is smaller than the " +
                                    std::to_string(needed) + " of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels at " + std::to_string(stride) + " bytes a row");
    if (reinterpret_cast<std::uintptr_t>(info.ptr) % alignof(uint32_t) != 0)
      platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue, "a picture buffer must start on a 4-byte boundary");
    auto* pixels = static_cast<uint32_t*>(info.ptr);
    py::gil_scoped_release released;
    chart_.paintInto(pixels, width, height, stride, scale);
  }

  double axesFontSize() const { return pointsOf(chart_.axesFontSize()); }
  double titleFontSize() const { return pointsOf(chart_.titleFontSize()); }

  CurvettaInterface& curvetta() { return chart_.curvetta(); }

 private:
  // Whether a buffer's elements lie in row-major order without holes.
  static bool contiguous(const py::buffer_info& info) {
    py::ssize_t expected = info.itemsize;
    for (py::ssize_t axis = info.ndim - 1; axis >= 0; --axis) {
      if (info.shape[axis] > 1 && info.strides[axis] != expected) return false;
      expected *= info.shape[axis];
    }
    return true;
  }

  Chart chart_;
};

// The typed API's errors are the control's runtime errors, raised as the package's classes.
void translateTypedErrors() {
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const Error& error) {
      setPythonError(platform::RuntimeError(error.number(), error.description()));
    }
  });
}

}  // namespace

void addTypedChart(py::module_& module) {
  translateTypedErrors();
  py::class_<ViewRows, std::shared_ptr<ViewRows>>(module, "ViewRows", "The rows of a chart's query read for one view.")
      .def_property_readonly("view", [](const ViewRows& rows) { return tupleOf(rows.view); });
  py::class_<PythonViewReader>(module, "ViewReader", "Reads a chart's query source for other views, on any thread.")
      .def("read", &PythonViewReader::read, py::arg("view"), py::arg("pixel_width"))
      .def("cancel", &PythonViewReader::cancel, "Stops every read running now; each raises error 18.")
      .def("read_whole", &PythonViewReader::readWhole,
           "The whole query as auto_view draws it, for show_view; errors and cancel as read.")
      .def_property_readonly("pixel_width", &PythonViewReader::pixelWidth)
      .def_property_readonly("home_view", &PythonViewReader::homeView,
                             "The data's extents auto_view shows again, or None when only ever drawn in a view.")
      .def_property_readonly("view_set", &PythonViewReader::viewSet,
                             "The view the chart was set to when the reader was made, or None at its extents.");
  py::class_<TypedChart>(module, "TypedChart", "One typed chart of width x height pixels; tessil.Chart's engine.")
      .def(py::init<double, double>(), py::arg("width"), py::arg("height"))
      .def("resize", &TypedChart::resize, py::arg("width"), py::arg("height"), py::arg("read_view") = true,
           "The control's new size in pixels; read_view: a query source's view read again here for a new width.")
      .def("plot", &TypedChart::plot, py::arg("x"), py::arg("y"), py::arg("reduce") = false)
      .def("series_table", &TypedChart::seriesTable, py::arg("x"), py::arg("y"), py::arg("reduce") = false,
           "The point table of a series to add, reduced past the point limit when reduce says so.")
      .def("plot_polynomial", &TypedChart::plotPolynomial, py::arg("coefficients"), py::arg("start"), py::arg("stop"),
           py::arg("step"))
      .def_property_readonly("extents", &TypedChart::extents)
      .def_property_readonly("title", &TypedChart::title)
      .def("color", &TypedChart::color, py::arg("member"), "The colour a member sets, as #RRGGBB.")
      .def_property_readonly("view", &TypedChart::view, "The window of the data shown: min x, max x, min y, max y.")
      .def("plot_sqlite", &TypedChart::plotSqlite, py::arg("path"), py::arg("sql"), py::arg("column"),
           py::arg("reduce"))
      .def("plot_postgres", &TypedChart::plotPostgres, py::arg("conninfo"), py::arg("sql"), py::arg("column"),
           py::arg("reduce"), py::arg("notify"), py::arg("allow_privileged_role"))
      .def("follow", &TypedChart::follow, py::arg("seconds"))
      .def("poll", &TypedChart::poll, py::arg("seconds"))
      .def("stop_following", &TypedChart::stopFollowing)
      .def_property_readonly("following", &TypedChart::following)
      .def("zoom", &TypedChart::zoom, py::arg("factor"), py::arg("x"), py::arg("y"), py::arg("axes"))
      .def("pan", &TypedChart::pan, py::arg("dx"), py::arg("dy"))
      .def("nearest_point", &TypedChart::nearestPoint, py::arg("x"), py::arg("y"),
           "(x, y, series name) of the point drawn nearest the surface pixel (x, y), or None.")
      .def("view_reader", &TypedChart::viewReader, "A reader of the chart's query source, or None without one.")
      .def("show_view", &TypedChart::showView, py::arg("view"), py::arg("rows"))
      .def("readout", &TypedChart::readout, py::arg("x"), py::arg("y"), py::arg("series"), py::arg("series_index"),
           py::arg("index"), "The hover's line for a point nearest_point found.")
      .def("wheeled_view", &TypedChart::wheeledView, py::arg("start"), py::arg("notches"), py::arg("x"), py::arg("y"),
           py::arg("axes"))
      .def("panned_view", &TypedChart::pannedView, py::arg("start"), py::arg("dx"), py::arg("dy"))
      .def("stepped_view", &TypedChart::steppedView, py::arg("start"), py::arg("step"))
      .def("banded_view", &TypedChart::bandedView, py::arg("start"), py::arg("x1"), py::arg("y1"), py::arg("x2"),
           py::arg("y2"))
      .def_property_readonly("plot_area", &TypedChart::plotArea, "The plot surface: left, top, width, height.")
      .def("set_view", &TypedChart::setView, py::arg("min_x"), py::arg("max_x"), py::arg("min_y"), py::arg("max_y"))
      .def("auto_view", &TypedChart::autoView, "Shows the data's extents again.")
      .def_property_readonly("size", &TypedChart::size, "The control's width and height in pixels.")
      .def("paint_into", &TypedChart::paintInto, py::arg("buffer"), py::arg("width"), py::arg("height"),
           py::arg("stride"), py::arg("scale") = 1,
           "Paints the control at scale into a writable buffer of width x height ARGB32 pixels, stride bytes a row.")
      .def_property_readonly("axes_font_size", &TypedChart::axesFontSize)
      .def_property_readonly("title_font_size", &TypedChart::titleFontSize)
      .def(
          "control", [](TypedChart& chart) { return std::make_unique<PythonControl>(chart.curvetta()); },
          py::keep_alive<0, 1>(), "The chart's own control, its members by name.");
}

}  // namespace tessil::python
