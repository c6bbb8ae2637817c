// The typed API: each member turned into a call by name on the hosted Curvetta control.
#include "tessil/chart.h"

#include <dlfcn.h>

#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "host/embedding/chart_follow.h"
#include "host/embedding/error_translation.h"
#include "host/embedding/query_source.h"
#include "host/hosting/chart_control.h"
#include "host/hosting/library_registration.h"
#include "platform/export/picture_format.h"
#include "host/hosting/picture_elements.h"
#include "host/hosting/picture_output.h"
#include "painting/control_painter.h"
#include "painting/element_places.h"
#include "platform/elements/element.h"
#include "platform/recordsets/recordset_sources.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/color.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "platform/runtime/variant.h"
#include "control/gesture_views.h"
#include "control/hover_readout.h"
#include "reduce/pixel_run_reduction.h"
#include "tessil/curvetta.h"

namespace tessil {

namespace {

using platform::ErrorNumber;
using platform::Variant;

// Held as float so that a pixel count times this factor stays in the float twips that resizeTwips
// takes.
constexpr auto kTwipsPerPixel = static_cast<float>(platform::kTwipsPerPixel);
// The message in resizePixels spells this limit out as 32767, so the two must change together.
constexpr int32_t kLargestSide = std::numeric_limits<int16_t>::max();

// The component library installed with this one: libtessil-chart.so lies in the same folder
// as libtessil.so, in the build tree and in every installation.
std::string installedLibraryPath() {
  // dladdr is asked about this function's own address, which yields the path of the shared object
  // this code was loaded from. Without an answer no folder is known, and a bare file name is
  // returned.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&installedLibraryPath), &info) == 0 || info.dli_fname == nullptr)
    return "libtessil.so.0";
  const auto folder = std::filesystem::path(info.dli_fname).parent_path();
  // The overload of exists that takes an error code does not throw. A folder that cannot be read
  // counts as the file being absent, and the search goes on to the next name.
  std::error_code error;
  // The versioned name is tried first, so it wins when both lie in the folder.
  for (const char* name : {"libtessil.so.0", "libtessil.so"})
    if (std::filesystem::exists(folder / name, error)) return (folder / name).string();
  // With neither file present the full path is still returned, which leaves the failure to whoever
  // loads it.
  return (folder / "libtessil.so.0").string();
}

Variant colorValue(Color color) {
  // Red goes into the lowest byte, green into the next, blue into the third: red 255, green 128,
  // blue 0 gives 255 + 128 * 256 = 33023. rgbOf turns such a number back into a Color.
  return Variant::longInteger(static_cast<int32_t>(color.red | color.green << 8 | color.blue << 16));
}

// Spans longer than an array dimension can hold are refused before anything is allocated.
int32_t pointCount(std::size_t size) {
  // The comparison is made in size_t, before narrowing. A larger size cast first could come out as
  // a small or negative count and pass unnoticed.
  if (size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    platform::raiseError(ErrorNumber::Overflow, "More values than an array can hold");
  return static_cast<int32_t>(size);
}

// Of each record only x and the field drawn are read and kept.
platform::RecordLimits drawnFieldsOnly(int32_t column) {
  platform::RecordLimits limits;
  // The column is captured by value because the callback is kept in the limits and outlives this
  // call. Field 0 is the x of every record.
  limits.drawnFields = [column](const std::vector<std::string>&) {
    return std::vector<int16_t>{0, static_cast<int16_t>(column)};
  };
  return limits;
}

// The message box of a chart shown in a view: the view's own.
class ViewMessageBox final : public platform::MessageBoxService {
 public:
  // Null until Chart::showIn sets it, and null again when the view is withdrawn. show uses it
  // unchecked, so this box may be handed out only while a view is set, which Impl::messageBox sees
  // to.
  ChartView* view = nullptr;
  // The second argument is ignored and the answer is OK whatever was asked, since the view is told
  // of the message and returns no choice.
  int32_t show(std::u16string_view text, int32_t, std::u16string_view caption) override {
    view->message(platform::toUtf8(text), platform::toUtf8(caption));
    return platform::kMessageBoxOk;
  }
};

}  // namespace

ChartView::~ChartView() = default;

// The chart is the view of its own control while a refresh handler or a view listens, so
// both hear every notice; with neither, the control's notices (one a segment) go nowhere.
struct __attribute__((visibility("hidden"))) Chart::Impl final : host::ControlView {
  // The size is in twips. The body works on the control directly rather than through resize or
  // call below, as there is no view to tell and no query to read again yet.
  explicit Impl(platform::CreatedObject created, Twips size = {6495, 4710})
      : control(std::make_unique<host::ChartControl>(std::move(created))) {
    // A chart is ready to draw at its first size, by default the control's design size.
    control->resize(size.width, size.height);
    // This shows the control without a view. It is connected to this object later, by listen, once
    // a handler or a view is there to hear it.
    control->show();
  }

  void attach(control::Curvetta&) override {}
  platform::MessageBoxService& messageBox() override {
    // With no view set, messages go to standard error, even while a refresh handler is listening.
    if (viewBox.view == nullptr) return standardError;
    return viewBox;
  }
  // Neither notice is passed on. A view learns that a change has ended through TellViewAfterwards,
  // once for each call.
  void update() override {}
  void finish() override {}

  void cleared(const platform::PictureBox&) override {
    // The surface may have moved since the last drawing. Its place is worked out again here
    // because refreshed uses it to shift every rectangle that follows.
    surfacePlace = host::placeElements(host::elementsOf(control->elementTree())).grafico;
    if (viewBox.view != nullptr) viewBox.view->cleared();
  }

  void refreshed(const platform::PictureBox&, platform::PixelRegion changed) override {
    // Drawing by the follower is held back by quiet, since follow reports it afterwards as one
    // rectangle. The other tests avoid working out an area nobody would receive.
    if (quiet || changed.empty() || (!refreshHandler && viewBox.view == nullptr)) return;
    // The control reports pixels of the plot surface, but listeners count from the corner of the
    // whole control. With the surface at left 40, top 30, a change at 10, 0 of 5 x 200 becomes 50,
    // 30 of 5 x 200. The intersection cuts off what would reach past the surface.
    const host::PixelRect area =
        host::PixelRect{surfacePlace.left + changed.left, surfacePlace.top + changed.top, changed.width, changed.height}
            .intersection(surfacePlace);
    const PixelRect rect{area.left, area.top, area.width, area.height};
    // A handler's failure must not end the control's drawing: it is the host's alone.
    if (refreshHandler) try {
        refreshHandler(rect);
      } catch (...) {
      }
    if (viewBox.view != nullptr) viewBox.view->refreshed(rect);
  }

  // What the follower drew, told as the columns it changed: its own drawing repaints the
  // whole surface segment by segment, which the view is not told of.
  template <typename Step>
  void follow(Step&& step) {
    // Declared outside the inner block because its result is reported after that block has ended
    // and quiet is off again.
    host::FollowStep done;
    {
      quiet = true;
      // Resets quiet when the block is left, also by an exception from the step. Otherwise one
      // failed step would silence every later refresh of the chart.
      struct Loud {
        bool& flag;
        ~Loud() { flag = false; }
      } loud{quiet};
      done = step(*control);
    }
    // The notice is shown even when nothing was drawn, so a follower that only has something to
    // say is still heard.
    if (!done.notice.empty()) messageBox().show(platform::fromUtf8(done.notice), 0, u"Curvetta");
    if (!done.drawn) return;
    // A redraw of the whole control has no range of columns to report. The guard's destructor
    // tells the view by changed() on return instead.
    if (done.wholeControl) {
      const TellViewAfterwards told{*this};
      return;
    }
    // By now quiet is false, so this single call passes through refreshed, is shifted to the
    // control's pixels and reaches both the handler and the view. An empty range is dropped there.
    refreshed(control->elementTree().grafico(), done.changedColumns);
  }

  Variant call(std::string_view member, std::span<const Variant> arguments = {}) {
    // Built before the call, so its destructor runs after the member has finished or thrown. Each
    // use of call therefore gives the view one changed(): show with two named series makes four
    // calls and so four notices.
    const TellViewAfterwards told{*this};
    return control->call(member, arguments);
  }

  // A query changes nothing, so no view hears of it: a view that reads the chart when told
  // of a change is not told again.
  Variant query(std::string_view member, std::span<const Variant> arguments = {}) {
    return control->call(member, arguments);
  }

  // For getters that take one index, such as a series' name or colour. It goes through query, so
  // the view is not notified.
  Variant queryAt(std::string_view member, int32_t index) {
    const Variant arguments[] = {Variant::longInteger(index)};
    return query(member, arguments);
  }

  void callWith(std::string_view member, Variant argument) {
    const Variant arguments[] = {std::move(argument)};
    call(member, arguments);
  }

  // The rows of a query source's view are grouped by the surface's pixel columns: a new
  // width needs them read again, here or by the host.
  void resize(float width, float height, ViewRead read) {
    const platform::PictureBox& surface = control->elementTree().grafico();
    // The widths are read before the control is resized. The surface is held by reference and
    // shows the new values afterwards.
    const int32_t pixelsBefore = surface.image().width();
    const double widthBefore = surface.scaleWidth();
    {
      // The block ends the guard before any query is read again, so the view hears of the new size
      // first and of the redrawn rows separately.
      const TellViewAfterwards told{*this};
      control->resize(width, height);
    }
    // Nothing is read when the host does its own reading, when the drawing did not come from a
    // reduced query, or when the surface has no pixel columns to group rows by.
    if (read == ViewRead::ByHost || querySeries.empty() || surface.image().width() <= 0) return;
    // The grouping depends on the width in pixels and in scale units alone. A change of height
    // leaves both as they were, and the rows already drawn still fit.
    if (surface.image().width() == pixelsBefore && surface.scaleWidth() == widthBefore) return;
    // A chart without a set view is not read again here. If the read finds nothing to draw, the
    // result is ignored and the resized chart stays as it is.
    if (const std::optional<View> view = setView()) readAndShow(*view);
  }

  // A member that fails has still done what it did before the failure, so the view hears
  // of every call's end, however it ends.
  struct TellViewAfterwards {
    // A reference, so the view is looked up when the guard ends: a view that was withdrawn in the
    // meantime is not called.
    Impl& chart;
    ~TellViewAfterwards() {
      if (chart.viewBox.view == nullptr) return;
      // Destructors do not let exceptions out, and this one may run while another exception is
      // already on its way. A failure of the view that escaped here would end the program.
      try {
        chart.viewBox.view->changed();
      } catch (...) {
      }
    }
  };

  // A column beyond 16 bits gets no reducer: the member refuses it as it stands.
  platform::RowReducerRef reducerFor(int32_t column) {
    // drawnFromQuery also relies on this null, as its test of whether a column is worth following.
    if (column < std::numeric_limits<int16_t>::min() || column > std::numeric_limits<int16_t>::max()) return nullptr;
    const auto field = static_cast<int16_t>(column);
    return plot::reduceToSurface(control->elementTree().grafico(),
                                 [field](const std::vector<std::string>&) { return field; });
  }

  // drawFromRecordset of a query, which becomes the query source with reduce on.
  void drawFromQuery(const plot::ViewQuery& query, int32_t column, bool reduce);
  // The query drawn as drawFromRecordset draws it, without a view's reading.
  void drawQuery(const plot::ViewQuery& query, bool reduce = true);

  void drawRecords(platform::ObjectRef records, int32_t column) {
    const Variant arguments[] = {Variant::object(std::move(records)), Variant::longInteger(column)};
    call("drawFromRecordset", arguments);
  }

  // The query as a follower reads it again; one whose column the control refuses was drawn
  // from nothing to follow.
  void drawnFromQuery(plot::ViewQuery query, int32_t column, bool reduce, std::string notifyChannel = {}) {
    // The reducer made here is thrown away; only whether one exists matters.
    if (reducerFor(column) == nullptr) return;
    // The callers build the query with column 0 and pass the real one apart. The query is taken by
    // value, so setting the column here leaves theirs unchanged.
    query.column = static_cast<int16_t>(column);
    following.drawnFrom({std::move(query), reduce, std::move(notifyChannel)});
  }

  void addRecordsAsSeries(platform::ObjectRef records, int32_t column, std::string_view name) {
    // The query source's view would drop a series drawn over it.
    querySeries.clear();
    const Variant arguments[] = {Variant::object(std::move(records)), Variant::longInteger(column),
                                 Variant::string(platform::fromUtf8(name))};
    call("addSeriesFromRecordset", arguments);
  }

  host::ControlPainter& painter() {
    // Made on the first save or paint and then kept, so a chart that is never painted pays nothing
    // for it.
    if (!painterOnce) painterOnce.emplace();
    return *painterOnce;
  }

  void save(const std::string& path, host::PictureFormat format, int32_t scale) {
    host::savePicture(painter(), control->elementTree(), path, format, scale);
  }

  Image paintControl(int32_t scale) {
    const control::Curvetta& tree = control->elementTree();
    // Size and painting are both worked out from the same elements and the same scale, so the
    // buffer fits the picture exactly.
    const host::PictureSize size = painter().pictureSize(host::elementsOf(tree), scale);
    Image image{size.width, size.height, {}};
    // Both sides are widened before multiplying, as the product of two 32-bit sizes may not fit in
    // 32 bits.
    image.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    // The stride is given in bytes, four for each pixel. A picture of 433 x 314 has 135962 pixels
    // and a stride of 1732.
    painter().paintArgb(host::elementsOf(tree), scale, image.pixels.data(), size.width, size.height, size.width * 4);
    return image;
  }

  // Shows the control in this chart exactly while someone listens.
  void listen() {
    const bool wanted = refreshHandler || viewBox.view != nullptr;
    // Replacing one handler or view by another while already listening changes nothing here. The
    // new one is found through the members when the next notice comes.
    if (wanted == listening) return;
    if (wanted) {
      control->showIn(*this);
      // The chart may have been drawn before anyone listened, in which case cleared was not called
      // and the place is not yet known. A refresh arriving before the next clearing needs it.
      surfacePlace = host::placeElements(host::elementsOf(control->elementTree())).grafico;
    } else {
      control->stopShowing();
    }
    // Set last, so that if showing the control throws, the chart does not count as listening and a
    // later call tries again.
    listening = wanted;
  }

  // The query source: the series a view reads again from the database.
  embedding::QuerySource querySource() const {
    // Gathers what a read needs from the chart as it stands at this moment: the queries, the width
    // in pixels and scale units, the scale, the gaps and the two views. readAndShow uses it at
    // once, while a ViewReader keeps it for later reads.
    const control::Curvetta& tree = control->elementTree();
    return {querySeries,
            tree.chartSettings().xScale == control::AxisScale::Logarithmic,
            tree.grafico().scaleWidth(),
            tree.grafico().image().width(),
            tree.chartSettings().gaps,
            homeView,
            setView()};
  }

  // The window of the data the plot shows.
  View shownView() {
    // Asks the control for its window and so gives an answer without a set view too, unlike
    // setView below. Taken after a draw of the whole query, it serves as the home view.
    return View{platform::toDouble(query("getViewMinX")), platform::toDouble(query("getViewMaxX")),
                platform::toDouble(query("getViewMinY")), platform::toDouble(query("getViewMaxY"))};
  }

  // The view the host set, if any.
  std::optional<View> setView() const {
    // Despite its name this sets nothing. An empty result means no view is in force, and resize
    // and drawFromQuery then do not read for one.
    const auto& view = control->elementTree().chartSettings().view;
    if (!view) return std::nullopt;
    return View{view->minX, view->maxX, view->minY, view->maxY};
  }

  // Sets the view and draws the rows as the chart's series: one unnamed series as
  // drawFromRecordset draws in a view, named ones as addSeries adds them.
  void show(const View& view, const ViewRows& rows) {
    const Variant bounds[] = {Variant::real(view.minX), Variant::real(view.maxX), Variant::real(view.minY),
                              Variant::real(view.maxY)};
    // The view is set before the drawing, so that the rows appear in the window they were read for
    // and not briefly in the old one.
    call("setView", bounds);
    const auto table = [](const ViewRows::Series& series) {
      // Two numbers to a point, with the first subscript running fastest: x = 1, 2 and y = 10, 20
      // are stored as 1, 10, 2, 20. This is the same layout pointTableOf gives to a host's points.
      auto tabla = std::make_shared<platform::DoubleArray>(
          std::vector<platform::ArrayBound>{{1, 2}, {1, static_cast<int32_t>(series.x.size())}});
      std::span<double> elements = tabla->elements();
      for (std::size_t i = 0; i < series.x.size(); ++i) {
        elements[2 * i] = series.x[i];
        elements[2 * i + 1] = series.y[i];
      }
      return Variant::array(std::move(tabla));
    };
    // Rows without points do not take this way, since drawLinear refuses an array without
    // elements. They fall through to clearSeries, which leaves the chart empty.
    if (rows.series.size() == 1 && rows.series[0].name.empty() && !rows.series[0].x.empty()) {
      const Variant arguments[] = {table(rows.series[0]), Variant::integer(1)};
      call("drawLinear", arguments);
      return;
    }
    // addSeries adds to what is there. Without this the series of the previous view would stay
    // under the new ones.
    call("clearSeries");
    for (const ViewRows::Series& series : rows.series) {
      // An empty series is left out, so the later ones move up: of three series with the second
      // empty, the third is added as the second.
      if (series.x.empty()) continue;
      const Variant arguments[] = {table(series), Variant::string(platform::fromUtf8(series.name))};
      call("addSeries", arguments);
    }
  }

  // The whole query read on another thread, drawn as autoView draws it.
  void showWhole(const WholeQueryRecords& whole) {
    // A view still in force would keep the window where it was, so it is lifted before the draw.
    // The window read back afterwards is then that of the data.
    call("autoView");
    drawRecords(whole.records, whole.column);
    homeView = shownView();
  }

  // Reads the query source for `view` here and now and shows it; false, with nothing
  // changed, when none of its rows can be drawn (the draw of every row says why).
  bool readAndShow(const View& view) {
    const embedding::QuerySource source = querySource();
    // Required by readViewRows, but nothing here cancels it: the read runs to its end on the
    // calling thread.
    platform::QueryCancel cancel;
    const ViewRows rows = embedding::readViewRows(source, view, source.pixelWidth, cancel);
    // Decided before show is called, so that a result of false leaves the view and the drawing
    // untouched.
    const bool anyPoint =
        std::any_of(rows.series.begin(), rows.series.end(), [](const ViewRows::Series& s) { return !s.x.empty(); });
    if (!anyPoint) return false;
    show(view, rows);
    return true;
  }

  // Filled by drawFromQuery for a reduced query, as one unnamed series. Empty means that the
  // points in the control are all there is, and no member goes back to a database.
  std::vector<embedding::QuerySeries> querySeries;
  // The view the whole query was last drawn in (the data's extents), for a ViewReader.
  std::optional<View> homeView;
  // An empty function means that no handler is set; refreshed and listen test it as such.
  std::function<void(PixelRect)> refreshHandler;
  // Whether the control is currently shown in this object. listen changes it together with the
  // control's state.
  bool listening = false;
  // The follower is drawing: its segments' refreshes are not passed on.
  bool quiet = false;
  embedding::ChartFollowing following;
  ViewMessageBox viewBox;
  platform::StandardErrorMessageBox standardError;
  // The plot surface's place in pixels of the whole control. It is kept up to date while someone
  // listens, by listen and cleared; plotArea works it out afresh instead of reading it.
  host::PixelRect surfacePlace;
  std::optional<host::ControlPainter> painterOnce;
  // Last, so the control goes first, while everything it may tell is still there.
  std::unique_ptr<host::ChartControl> control;
};

Chart::Chart() {
  embedding::translateErrors([&] { impl_ = std::make_unique<Impl>(host::createCurvetta(installedLibraryPath())); });
}

Chart::Chart(const Library& library) {
  // The component is created from the library at the path the host names, with no search beside
  // this library.
  embedding::translateErrors(
      [&] { impl_ = std::make_unique<Impl>(platform::createObject(library.path, kCurvettaClassId)); });
}

Chart::Chart(Twips size) {
  // The size is passed to the constructor of Impl, so the chart takes it at once instead of first
  // being laid out at the default.
  embedding::translateErrors(
      [&] { impl_ = std::make_unique<Impl>(host::createCurvetta(installedLibraryPath()), size); });
}

// Defined here because the unique_ptr can destroy Impl only where the type is complete.
Chart::~Chart() = default;
// A move hands over the pointer and Impl keeps its address, so the reference the control got from
// showIn stays valid. The chart moved from is left without an Impl, which impl() reports.
Chart::Chart(Chart&&) noexcept = default;
Chart& Chart::operator=(Chart&&) noexcept = default;

// Constant members get a changeable Impl too: even a getter calls the control, and the pointer
// does not pass its constness on. A chart that was moved from ends here with the runtime's error
// for an unset object instead of a null access.
Chart::Impl& Chart::impl() const {
  if (!impl_)
    throw Error(platform::errorCode(ErrorNumber::ObjectVariableNotSet),
                platform::describeError(ErrorNumber::ObjectVariableNotSet));
  return *impl_;
}

void Chart::resizePixels(int32_t width, int32_t height) { resizePixels(width, height, ViewRead::Here); }

void Chart::resizePixels(int32_t width, int32_t height, ViewRead read) {
  // Checked in whole pixels before the conversion, so the message can name the numbers the host
  // gave. Zero is allowed for either side.
  if (width < 0 || height < 0 || width > kLargestSide || height > kLargestSide)
    throw Error(
        platform::errorCode(ErrorNumber::InvalidPropertyValue),
        "A chart's size in pixels runs from 0 to 32767, not " + std::to_string(width) + " x " + std::to_string(height));
  resizeTwips(static_cast<float>(width) * kTwipsPerPixel, static_cast<float>(height) * kTwipsPerPixel, read);
}

void Chart::resizeTwips(float width, float height) { resizeTwips(width, height, ViewRead::Here); }

void Chart::resizeTwips(float width, float height, ViewRead read) {
  embedding::translateErrors([&] { impl().resize(width, height, read); });
}

void Chart::setGraphBackColor(Color color) {
  embedding::translateErrors([&] { impl().callWith("setGraphBackColor", colorValue(color)); });
}

void Chart::setGraphForeColor(Color color) {
  embedding::translateErrors([&] { impl().callWith("setGraphForeColor", colorValue(color)); });
}

void Chart::setXAxeColor(Color color) {
  embedding::translateErrors([&] { impl().callWith("setXAxeColor", colorValue(color)); });
}

void Chart::setYAxeColor(Color color) {
  embedding::translateErrors([&] { impl().callWith("setYAxeColor", colorValue(color)); });
}

void Chart::setAxesFontSize(int32_t points) {
  embedding::translateErrors([&] { impl().callWith("setAxesFontSize", Variant::longInteger(points)); });
}

void Chart::setTitle(std::string_view title) {
  // Text is UTF-8 on the host's side and UTF-16 inside the control, so each title and name is
  // converted on its way in, and back again in the getters.
  embedding::translateErrors([&] { impl().callWith("setTitle", Variant::string(platform::fromUtf8(title))); });
}

void Chart::setTitleForecolor(Color color) {
  embedding::translateErrors([&] { impl().callWith("setTitleForecolor", colorValue(color)); });
}

void Chart::setTitleFontSize(int32_t points) {
  embedding::translateErrors([&] { impl().callWith("setTitleFontSize", Variant::longInteger(points)); });
}

namespace {

// The point table drawLinear and addSeries take: x and y of each point side by side.
// The x and y of point after point, side by side, as an iterator a vector is made from: the
// vector is then sized once and written in one pass, not filled with zeros first.
struct SideBySide {
  using iterator_category = std::forward_iterator_tag;
  using value_type = double;
  using difference_type = std::ptrdiff_t;
  using pointer = const double*;
  using reference = double;

  const double* x = nullptr;
  const double* y = nullptr;
  // Counts numbers, not points, so it runs to twice the number of points.
  std::size_t at = 0;

  // Even positions take x, odd ones y, and half the position is the point. Position 4 is x[2] and
  // position 5 is y[2].
  double operator*() const noexcept { return (at % 2 == 0 ? x : y)[at / 2]; }
  SideBySide& operator++() noexcept {
    ++at;
    return *this;
  }
  SideBySide operator++(int) noexcept {
    SideBySide before = *this;
    ++at;
    return before;
  }
  // Only the positions are compared, so both iterators must belong to the same pair of spans.
  bool operator==(const SideBySide& other) const noexcept { return at == other.at; }
};

Variant pointTableOf(std::span<const double> x, std::span<const double> y, const char* member) {
  // A mismatch is refused before anything is allocated; the interleaving reads both spans up to
  // the same length and would run past the shorter one. The member's name is passed in for the
  // message.
  if (x.size() != y.size())
    platform::raiseError(ErrorNumber::InvalidPropertyValue,
                         std::string(member) + " needs as many x values as y values, not " + std::to_string(x.size()) +
                             " and " + std::to_string(y.size()));
  // No points is an array never allocated, which the member refuses as it stands.
  auto tabla = std::make_shared<platform::DoubleArray>();
  if (!x.empty()) {
    // The count is checked before the numbers are copied, since it becomes an upper bound of the
    // array.
    const int32_t count = pointCount(x.size());
    // First subscript fastest: x and y of each point lie side by side, written once.
    std::vector<double> elements(SideBySide{x.data(), y.data(), 0}, SideBySide{x.data(), y.data(), 2 * x.size()});
    tabla = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{1, 2}, {1, count}},
                                                    std::move(elements));
  }
  return Variant::array(std::move(tabla));
}

// On is passed as 1, while the control answers with the runtime's -1. flagOf therefore takes
// anything other than zero as true.
Variant flagValue(bool on) { return Variant::integer(on ? 1 : 0); }

}  // namespace

void Chart::drawLinear(std::span<const double> x, std::span<const double> y) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    chart.following.forget();
    // Points from the host replace the query source. If it were kept, the next setView or resize
    // would read the old query and draw its rows in place of these points.
    chart.querySeries.clear();
    const Variant arguments[] = {pointTableOf(x, y, "drawLinear"), Variant::integer(1)};
    chart.call("drawLinear", arguments);
  });
}

void Chart::addSeries(std::span<const double> x, std::span<const double> y, std::string_view name) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    chart.following.forget();
    // A query source is given up even though this adds to the drawing: its next read redraws the
    // query's rows alone and would lose the added series.
    chart.querySeries.clear();
    const Variant arguments[] = {pointTableOf(x, y, "addSeries"), Variant::string(platform::fromUtf8(name))};
    chart.call("addSeries", arguments);
  });
}

void Chart::clearSeries() {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    chart.following.forget();
    // Without this a later view or resize would read the query again and bring the cleared rows
    // back.
    chart.querySeries.clear();
    chart.call("clearSeries");
  });
}

int32_t Chart::seriesCount() const {
  return embedding::translateErrors(
      [&] { return static_cast<int32_t>(platform::toLong(impl().query("getSeriesCount"))); });
}

void Chart::setSeriesColor(int32_t index, Color color) {
  embedding::translateErrors([&] {
    const Variant arguments[] = {Variant::longInteger(index), colorValue(color)};
    impl().call("setSeriesColor", arguments);
  });
}

void Chart::setXAxisTitle(std::string_view text) {
  embedding::translateErrors([&] { impl().callWith("setXAxisTitle", Variant::string(platform::fromUtf8(text))); });
}

void Chart::setYAxisTitle(std::string_view text) {
  embedding::translateErrors([&] { impl().callWith("setYAxisTitle", Variant::string(platform::fromUtf8(text))); });
}

void Chart::setShowLegend(bool show) {
  embedding::translateErrors([&] { impl().callWith("setShowLegend", flagValue(show)); });
}

void Chart::setTickStyle(TickStyle style) {
  // The enum travels as its number, and tickStyle casts the number back. The values of TickStyle
  // must therefore match those the control uses; the same holds for Scale and AxisKind below.
  embedding::translateErrors([&] { impl().callWith("setTickStyle", Variant::integer(static_cast<int16_t>(style))); });
}

void Chart::setShowGrid(bool show) {
  embedding::translateErrors([&] { impl().callWith("setShowGrid", flagValue(show)); });
}

void Chart::setYHeadroom(double value) {
  embedding::translateErrors([&] { impl().callWith("setYHeadroom", Variant::real(value)); });
}

void Chart::setXScale(Scale scale) {
  embedding::translateErrors([&] { impl().callWith("setXScale", Variant::integer(static_cast<int16_t>(scale))); });
}

void Chart::setYScale(Scale scale) {
  embedding::translateErrors([&] { impl().callWith("setYScale", Variant::integer(static_cast<int16_t>(scale))); });
}

void Chart::setXAxisKind(AxisKind kind) {
  embedding::translateErrors([&] { impl().callWith("setXAxisKind", Variant::integer(static_cast<int16_t>(kind))); });
}

void Chart::setTimeZone(TimeZone zone) {
  embedding::translateErrors(
      [&] { impl().callWith("setTimeZone", Variant::string(zone == TimeZone::Local ? u"local" : u"utc")); });
}

void Chart::setGaps(bool on) {
  embedding::translateErrors([&] { impl().callWith("setGaps", flagValue(on)); });
}

void Chart::setView(const View& view) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    if (!chart.querySeries.empty()) {
      // The view is checked before the database is asked, so an unusable one costs no read.
      // Without a query source the judgement is left to the control.
      embedding::checkView(view);
      // readAndShow sets the view itself when it draws. If it finds nothing to draw in the window,
      // the plain setView below moves the window over the points already drawn.
      if (chart.readAndShow(view)) return;
    }
    const Variant arguments[] = {Variant::real(view.minX), Variant::real(view.maxX), Variant::real(view.minY),
                                 Variant::real(view.maxY)};
    chart.call("setView", arguments);
  });
}

void Chart::autoView() {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    // The view is lifted first, so that the query's rows below are drawn in their own extents and
    // shownView returns those as the home view.
    chart.call("autoView");
    if (chart.querySeries.empty()) return;
    // Every row of the query again, as drawn without a view.
    const embedding::QuerySeries series = chart.querySeries.front();
    // Reduced to the surface's columns, which is the default of drawQuery. The query source stays
    // in force and the next setView reads from it again.
    chart.drawQuery(series.query);
    chart.homeView = chart.shownView();
  });
}

std::unique_ptr<ViewReader> Chart::viewReader() const {
  return embedding::translateErrors([&]() -> std::unique_ptr<ViewReader> {
    Impl& chart = impl();
    // Null tells the host that the chart has no reduced query to read again, and that setView
    // alone is enough.
    if (chart.querySeries.empty()) return nullptr;
    return std::unique_ptr<ViewReader>(new ViewReader(std::make_unique<ViewReader::Impl>(chart.querySource())));
  });
}

void Chart::showView(const View& view, const ViewRows& rows) {
  embedding::translateErrors([&] {
    // The whole query is drawn in its own extents, so the view argument is not used on this path
    // and is not checked either.
    if (rows.wholeQuery) return impl().showWhole(*rows.wholeQuery);
    embedding::checkView(view);
    // Only draws: the rows were read beforehand by a ViewReader, and no database is asked here.
    impl().show(view, rows);
  });
}

struct __attribute__((visibility("hidden"))) ViewReader::Impl {
  explicit Impl(embedding::QuerySource from) : source(std::move(from)) {}
  // Constant, so that reads at the same time share it without changing it. It does not follow the
  // chart: after a resize, or after another query is drawn, a new reader is needed.
  const embedding::QuerySource source;
  embedding::RunningReads reads;
};

ViewReader::ViewReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ViewReader::~ViewReader() = default;

ViewRows ViewReader::read(const View& view, int32_t pixelWidth) {
  return embedding::translateErrors([&] {
    // Enters this read among the running ones for as long as the object lives, so that cancel can
    // reach it. It leaves the list on return and on an exception alike.
    embedding::RunningReads::Read running(impl_->reads);
    return embedding::readViewRows(impl_->source, view, pixelWidth, running.cancel());
  });
}

ViewRows ViewReader::readWhole() {
  return embedding::translateErrors([&] {
    embedding::RunningReads::Read running(impl_->reads);
    ViewRows rows;
    // Without a recorded home view this is a default View. showView ignores it for a whole query,
    // where the extents come from the draw itself.
    rows.view = impl_->source.home.value_or(View{});
    rows.pixelWidth = impl_->source.pixelWidth;
    rows.wholeQuery =
        std::make_shared<WholeQueryRecords>(embedding::readWholeQuery(impl_->source, running.sharedCancel()));
    return rows;
  });
}

void ViewReader::cancel() { impl_->reads.cancelAll(); }

// The surface's width when the reader was made, not the chart's present one. read takes its own
// width, so a host can ask for another.
int32_t ViewReader::pixelWidth() const { return impl_->source.pixelWidth; }

std::optional<View> ViewReader::homeView() const { return impl_->source.home; }

std::optional<View> ViewReader::viewSet() const { return impl_->source.view; }

View Chart::view() const {
  return embedding::translateErrors([&] {
    Impl& chart = impl();
    return View{platform::toDouble(chart.query("getViewMinX")), platform::toDouble(chart.query("getViewMaxX")),
                platform::toDouble(chart.query("getViewMinY")), platform::toDouble(chart.query("getViewMaxY"))};
  });
}

// The gestures: a new view worked out from the one shown, by the arithmetic every toolkit's
// gestures share, then set through the control's setView; the nearest point asked of the
// control's index of its drawing.
namespace {

control::ZoomAxes zoomAxesOf(ZoomAxes axes) {
  switch (axes) {
    case ZoomAxes::Y:
      return control::ZoomAxes::Y;
    case ZoomAxes::Both:
      return control::ZoomAxes::Both;
    case ZoomAxes::X:
      // X shares the final return with any value outside the enum, so the function returns an axis
      // in every case.
      break;
  }
  return control::ZoomAxes::X;
}

control::ViewKey viewKeyOf(ViewStep step) {
  switch (step) {
    case ViewStep::ZoomIn:
      return control::ViewKey::ZoomIn;
    case ViewStep::ZoomOut:
      return control::ViewKey::ZoomOut;
    case ViewStep::Left:
      return control::ViewKey::Left;
    case ViewStep::Right:
      return control::ViewKey::Right;
    case ViewStep::Up:
      return control::ViewKey::Up;
    case ViewStep::Down:
      // Down is handled like X above: it and any unlisted value end at the final return.
      break;
  }
  return control::ViewKey::Down;
}

// Both types are filled by position, each in the order minX, maxX, minY, maxY. Reordering the
// fields of either would swap bounds without an error from the compiler.
control::ChartView controlView(const View& view) { return {view.minX, view.maxX, view.minY, view.maxY}; }
View typedView(const control::ChartView& view) { return {view.minX, view.maxX, view.minY, view.maxY}; }

// The view `gesture` leads to from `from` on the surface the chart is shown on; none where
// nothing changes. A window that is not one (a chart with nothing drawn) has nothing to
// move.
template <class ChartImpl, class Gesture>
std::optional<View> viewAfter(ChartImpl& chart, const View& from, Gesture gesture) {
  const control::ChartView start = controlView(from);
  // Written as a negation so that a bound that is not a number is turned away too: every
  // comparison with one is false.
  if (!(start.minX < start.maxX) || !(start.minY < start.maxY)) return std::nullopt;
  const std::optional<control::ChartView> next = gesture(start, control::gestureSurface(chart.control->elementTree()));
  // An unchanged view counts as none. The members below then set nothing, and no query is read for
  // a gesture that had no effect.
  if (!next || *next == start) return std::nullopt;
  return typedView(*next);
}

// The view a gesture starts from: the window the chart shows now.
template <class ChartImpl>
View startOf(ChartImpl& chart) {
  // Used by the gestures that move the chart. The members that work out a view for the host start
  // from the one they are given.
  return typedView(control::gestureStartView(chart.control->elementTree()));
}

auto zoomGesture(double factor, std::pair<double, double> around, ZoomAxes axes) {
  // Everything is captured by value, as the function object is returned and runs later, inside
  // viewAfter. The result is wrapped in an optional because viewAfter allows for gestures that
  // lead nowhere.
  return [=](const control::ChartView& view, const control::GestureSurface& surface) {
    return std::optional(control::zoomView(view, factor, around.first, around.second, surface, zoomAxesOf(axes)));
  };
}

auto panGesture(double dx, double dy) {
  return [=](const control::ChartView& view, const control::GestureSurface& surface) {
    return std::optional(control::panView(view, dx, dy, surface));
  };
}

auto wheelGesture(double notches, std::pair<double, double> around, ZoomAxes axes) {
  return [=](const control::ChartView& view, const control::GestureSurface& surface) {
    return std::optional(control::wheelView(view, notches, around.first, around.second, surface, zoomAxesOf(axes)));
  };
}

auto stepGesture(ViewStep step) {
  return [=](const control::ChartView& view, const control::GestureSurface& surface) {
    return std::optional(control::keyView(view, viewKeyOf(step), surface));
  };
}

auto bandGesture(std::pair<double, double> corner, std::pair<double, double> opposite) {
  return [=](const control::ChartView& view, const control::GestureSurface& surface) {
    return control::bandView(view, corner.first, corner.second, opposite.first, opposite.second, surface);
  };
}

}  // namespace

// Each gesture sets its view through setView, which reads a query source again for it.
void Chart::zoom(double factor, std::pair<double, double> around, ZoomAxes axes) {
  const std::optional<View> next =
      embedding::translateErrors([&] { return viewAfter(impl(), startOf(impl()), zoomGesture(factor, around, axes)); });
  // Outside the block above, since setView translates its own errors. With no new view nothing is
  // called and the listening view gets no notice.
  if (next) setView(*next);
}

void Chart::pan(double dx, double dy) {
  const std::optional<View> next =
      embedding::translateErrors([&] { return viewAfter(impl(), startOf(impl()), panGesture(dx, dy)); });
  if (next) setView(*next);
}

void Chart::wheel(double notches, std::pair<double, double> around, ZoomAxes axes) {
  const std::optional<View> next = embedding::translateErrors(
      [&] { return viewAfter(impl(), startOf(impl()), wheelGesture(notches, around, axes)); });
  if (next) setView(*next);
}

void Chart::step(ViewStep step) {
  const std::optional<View> next =
      embedding::translateErrors([&] { return viewAfter(impl(), startOf(impl()), stepGesture(step)); });
  if (next) setView(*next);
}

void Chart::zoomTo(std::pair<double, double> corner, std::pair<double, double> opposite) {
  const std::optional<View> next =
      embedding::translateErrors([&] { return viewAfter(impl(), startOf(impl()), bandGesture(corner, opposite)); });
  if (next) setView(*next);
}

View Chart::zoomedView(const View& from, double factor, std::pair<double, double> around, ZoomAxes axes) const {
  // Works out the view and leaves the chart alone. The result can go to ViewReader::read and then
  // to showView, so the database is read before the chart changes. Where nothing changes, the
  // caller's own view comes back; the four members below work the same way.
  return embedding::translateErrors(
      [&] { return viewAfter(impl(), from, zoomGesture(factor, around, axes)).value_or(from); });
}

View Chart::pannedView(const View& from, double dx, double dy) const {
  return embedding::translateErrors([&] { return viewAfter(impl(), from, panGesture(dx, dy)).value_or(from); });
}

View Chart::wheeledView(const View& from, double notches, std::pair<double, double> around, ZoomAxes axes) const {
  return embedding::translateErrors(
      [&] { return viewAfter(impl(), from, wheelGesture(notches, around, axes)).value_or(from); });
}

View Chart::steppedView(const View& from, ViewStep step) const {
  return embedding::translateErrors([&] { return viewAfter(impl(), from, stepGesture(step)).value_or(from); });
}

View Chart::bandedView(const View& from, std::pair<double, double> corner, std::pair<double, double> opposite) const {
  return embedding::translateErrors(
      [&] { return viewAfter(impl(), from, bandGesture(corner, opposite)).value_or(from); });
}

std::optional<NearestPoint> Chart::nearestPoint(double px, double py) const {
  return embedding::translateErrors([&]() -> std::optional<NearestPoint> {
    Impl& chart = impl();
    const Variant arguments[] = {Variant::real(px), Variant::real(py)};
    const Variant found = chart.query("getNearestPoint", arguments);
    // An empty answer means there is no point to report, and the elements below exist only for a
    // found one.
    if (found.isEmpty()) return std::nullopt;
    const std::span<const double> values = platform::toDoubleArray(found)->elements();
    // The control answers with an array of numbers, so the series' index is cast back from a
    // double. The name is left empty here because it needs a second question, asked on the next
    // line.
    NearestPoint point{values[0], values[1], {}, static_cast<int32_t>(values[2]), static_cast<uint32_t>(values[3])};
    point.series = platform::toUtf8(platform::toText(chart.queryAt("getSeriesName", point.seriesIndex)));
    return point;
  });
}

std::string Chart::readout(const NearestPoint& point) const {
  return embedding::translateErrors([&] {
    const control::Curvetta& tree = impl().control->elementTree();
    const control::HoverPoint hovered{point.x, point.y, 0, 0, point.seriesIndex, platform::fromUtf8(point.series)};
    // The text follows the settings and decimal separator of the moment of this call, which may
    // have changed since the point was found.
    return platform::toUtf8(control::readoutText(hovered, tree.chartSettings(), tree.decimalSeparator()));
  });
}

PixelRect Chart::plotArea() const {
  return embedding::translateErrors([&] {
    // Worked out anew rather than taken from surfacePlace, which is not kept up to date while
    // nobody listens.
    const host::PixelRect r = host::placeElements(host::elementsOf(impl().control->elementTree())).grafico;
    return PixelRect{r.left, r.top, r.width, r.height};
  });
}

namespace {

// The flags come back as the runtime's booleans (True is -1).
bool flagOf(const Variant& value) { return platform::toLong(value) != 0; }

Color rgbOf(platform::OleColor color) {
  // An OLE colour may name a system colour instead of holding red, green and blue, so it is
  // resolved before it is taken apart.
  const platform::Rgb rgb = platform::resolveColor(color);
  return Color{rgb.red, rgb.green, rgb.blue};
}

}  // namespace

Color Chart::seriesColor(int32_t index) const {
  return embedding::translateErrors([&] { return rgbOf(platform::toLong(impl().queryAt("getSeriesColor", index))); });
}

std::string Chart::seriesName(int32_t index) const {
  return embedding::translateErrors(
      [&] { return platform::toUtf8(platform::toText(impl().queryAt("getSeriesName", index))); });
}

std::string Chart::xAxisTitle() const {
  return embedding::translateErrors([&] { return platform::toUtf8(platform::toText(impl().query("getXAxisTitle"))); });
}

std::string Chart::yAxisTitle() const {
  return embedding::translateErrors([&] { return platform::toUtf8(platform::toText(impl().query("getYAxisTitle"))); });
}

bool Chart::showLegend() const {
  return embedding::translateErrors([&] { return flagOf(impl().query("getShowLegend")); });
}

TickStyle Chart::tickStyle() const {
  return embedding::translateErrors(
      [&] { return static_cast<TickStyle>(platform::toInteger(impl().query("getTickStyle"))); });
}

bool Chart::showGrid() const {
  return embedding::translateErrors([&] { return flagOf(impl().query("getShowGrid")); });
}

double Chart::yHeadroom() const {
  return embedding::translateErrors([&] { return platform::toDouble(impl().query("getYHeadroom")); });
}

Scale Chart::xScale() const {
  return embedding::translateErrors([&] { return static_cast<Scale>(platform::toInteger(impl().query("getXScale"))); });
}

Scale Chart::yScale() const {
  return embedding::translateErrors([&] { return static_cast<Scale>(platform::toInteger(impl().query("getYScale"))); });
}

AxisKind Chart::xAxisKind() const {
  return embedding::translateErrors(
      [&] { return static_cast<AxisKind>(platform::toInteger(impl().query("getXAxisKind"))); });
}

// The control answers "utc" or "local", whatever case it was set in.
TimeZone Chart::timeZone() const {
  return embedding::translateErrors(
      [&] { return platform::toText(impl().query("getTimeZone")) == u"local" ? TimeZone::Local : TimeZone::Utc; });
}

bool Chart::gaps() const {
  return embedding::translateErrors([&] { return flagOf(impl().query("getGaps")); });
}

void Chart::drawPolynomial(std::span<const double> coefficients, double from, double to, double step) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    chart.following.forget();
    // As in drawLinear, the curve replaces any query source, which would otherwise be drawn again
    // on the next view or resize.
    chart.querySeries.clear();
    auto coef = std::make_shared<platform::DoubleArray>();
    int32_t degree = 0;
    if (!coefficients.empty()) {
      const int32_t count = pointCount(coefficients.size());
      // A table of one column with a row for each coefficient, both subscripts starting at 1.
      coef = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{1, count}, {1, 1}});
      std::copy(coefficients.begin(), coefficients.end(), coef->elements().begin());
      // One less than the number of coefficients: three of them make a curve of degree 2. With
      // none, the array stays unallocated and the degree 0, and the member decides.
      degree = count - 1;
    }
    const Variant arguments[] = {Variant::array(std::move(coef)), Variant::real(from), Variant::real(to),
                                 Variant::real(step), Variant::longInteger(degree)};
    chart.call("drawPolynomial", arguments);
  });
}

void Chart::Impl::drawQuery(const plot::ViewQuery& query, bool reduce) {
  // The reducer and the drawn fields both follow the query's own column, so it must be set before
  // this is called. The home view is left to the callers, who read it once the draw has succeeded.
  const bool postgres = query.source == plot::ViewQuery::Source::PostgreSQL;
  drawRecords(platform::openRecordset({.kind = postgres ? "postgresql" : "sqlite",
                                       .location = query.location,
                                       .statement = query.sql,
                                       .reducer = reduce ? reducerFor(query.column) : nullptr,
                                       .limits = drawnFieldsOnly(query.column),
                                       .allowPrivilegedRole = query.allowPrivilegedRole}),
              query.column);
}

void Chart::Impl::drawFromQuery(const plot::ViewQuery& query, int32_t column, bool reduce) {
  // Kept so that a failed read for the view can put the earlier query source back.
  const std::vector<embedding::QuerySeries> previous = std::move(querySeries);
  const std::optional<View> previousHome = std::exchange(homeView, std::nullopt);
  // A vector that was moved from may hold anything, so it is emptied explicitly.
  querySeries.clear();
  // The member refuses a column beyond 16 bits as it stands.
  if (column < 0 || column > std::numeric_limits<int16_t>::max()) {
    drawRecords(
        platform::openRecordset({.kind = query.source == plot::ViewQuery::Source::PostgreSQL ? "postgresql" : "sqlite",
                                 .location = query.location,
                                 .statement = query.sql,
                                 .limits = drawnFieldsOnly(column),
                                 .allowPrivilegedRole = query.allowPrivilegedRole}),
        column);
    return;
  }
  plot::ViewQuery kept = query;
  kept.column = static_cast<int16_t>(column);
  // Unreduced, every row is in the control and a view needs no reading. The query source stays
  // empty.
  if (!reduce) return drawQuery(kept, false);
  // Set before the read, because readAndShow builds its source from this member.
  querySeries = {{kept, ""}};
  const std::optional<View> view = setView();
  // When a view is in force, just that window is read. With no pixel columns there is nothing to
  // group by, and the whole query is drawn below.
  if (view && control->elementTree().grafico().image().width() > 0) {
    try {
      // On success the home view stays empty, as the whole query has not been drawn; autoView
      // fills it in later. A result of false goes on to the draw of every row.
      if (readAndShow(*view)) return;
    } catch (...) {
      // The view's read failed before anything was drawn: the chart is as it was.
      querySeries = previous;
      homeView = previousHome;
      throw;
    }
  }
  try {
    // This draw may fail after the control has changed, so the earlier query source is not put
    // back: it might no longer match what is on the surface.
    drawQuery(kept, true);
  } catch (...) {
    querySeries.clear();
    throw;
  }
  homeView = shownView();
}

void Chart::drawFromRecordset(const SqliteQuery& query, int32_t column) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    // What was followed before is dropped first. The new query is recorded after its draw, so a
    // draw that throws leaves nothing to follow.
    chart.following.forget();
    // The column is a placeholder here; drawFromQuery and drawnFromQuery each set the real one in
    // their own copy. The last value is the permission for a privileged role, which a file has no
    // use for.
    const plot::ViewQuery drawn{plot::ViewQuery::Source::SQLite, query.path, query.sql, 0, false};
    chart.drawFromQuery(drawn, column, query.reduce);
    chart.drawnFromQuery(drawn, column, query.reduce);
  });
}

void Chart::drawFromRecordset(const PostgresQuery& query, int32_t column) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    chart.following.forget();
    const plot::ViewQuery drawn{plot::ViewQuery::Source::PostgreSQL, query.conninfo, query.sql, 0,
                                query.allowPrivilegedRole};
    chart.drawFromQuery(drawn, column, query.reduce);
    // The channel goes to the follower alone; the draw has no use for it.
    chart.drawnFromQuery(drawn, column, query.reduce, query.notifyChannel);
  });
}

namespace {

// The query as openRecordset takes it, refused when reduced: a series is drawn over the
// others, whose extents the reduction to one series' pixel columns does not know.
platform::RecordsetDescription seriesQuery(const char* kind, const std::string& location, const std::string& sql,
                                           bool reduce, int32_t column) {
  if (reduce)
    platform::raiseErrorAbout(ErrorNumber::InvalidPropertyValue,
                              "addSeriesFromRecordset takes a query that is not reduced (reduce = false); "
                              "drawFromRecordset draws a reduced one");
  return {.kind = kind, .location = location, .statement = sql, .limits = drawnFieldsOnly(column)};
}

}  // namespace

void Chart::addSeriesFromRecordset(const SqliteQuery& query, int32_t column, std::string_view name) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    chart.following.forget();
    // The query is opened before addRecordsAsSeries runs. If opening fails, the query source and
    // the drawing are still as they were.
    chart.addRecordsAsSeries(
        platform::openRecordset(seriesQuery("sqlite", query.path, query.sql, query.reduce, column)), column, name);
  });
}

void Chart::addSeriesFromRecordset(const PostgresQuery& query, int32_t column, std::string_view name) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    // Built before following is dropped, so a reduced query is refused while the chart still
    // follows what it did.
    platform::RecordsetDescription description =
        seriesQuery("postgresql", query.conninfo, query.sql, query.reduce, column);
    description.allowPrivilegedRole = query.allowPrivilegedRole;
    chart.following.forget();
    chart.addRecordsAsSeries(platform::openRecordset(std::move(description)), column, name);
  });
}

void Chart::follow(std::chrono::milliseconds interval) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    // Runs inside Impl::follow, so whatever this first step draws or has to say reaches the
    // listeners in one piece.
    chart.follow([&](host::ChartControl& control) { return chart.following.follow(control, interval); });
  });
}

bool Chart::poll(std::chrono::milliseconds wait) {
  return embedding::translateErrors([&] {
    Impl& chart = impl();
    // Returns at once, without waiting, when nothing is followed.
    if (!chart.following.following()) return false;
    bool drawn = false;
    chart.follow([&](host::ChartControl& control) {
      host::FollowStep step = chart.following.poll(control, wait);
      // Impl::follow returns nothing, so the result is carried out through the captured variable.
      // By the time true is returned, the listeners have been told of the drawing.
      drawn = step.drawn;
      return step;
    });
    return drawn;
  });
}

void Chart::stopFollowing() {
  embedding::translateErrors([&] { impl().following.stop(); });
}

bool Chart::following() const {
  return embedding::translateErrors([&] { return impl().following.following(); });
}

Extents Chart::extents() const {
  return embedding::translateErrors([&] {
    // The queries change nothing, so no view hears of them.
    host::ChartControl& control = *impl().control;
    // Extents takes the maximum before the minimum on each axis, the reverse of View. The four
    // calls must stay in this order.
    return Extents{platform::toDouble(control.call("getMaxX")), platform::toDouble(control.call("getMinX")),
                   platform::toDouble(control.call("getMaxY")), platform::toDouble(control.call("getMinY"))};
  });
}

// The getters read the element tree itself: the control has no members for them, and a
// host built with the library may read what the call-script host dumps.
std::string Chart::title() const {
  return embedding::translateErrors([&] { return platform::toUtf8(impl().control->elementTree().titulo().caption()); });
}

Color Chart::graphBackColor() const {
  return embedding::translateErrors([&] { return rgbOf(impl().control->elementTree().grafico().backColor()); });
}

Color Chart::graphForeColor() const {
  return embedding::translateErrors([&] { return rgbOf(impl().control->elementTree().grafico().foreColor()); });
}

// The colour and font properties set every label of an array alike: the first stands for all.
Color Chart::xAxeColor() const {
  return embedding::translateErrors([&] { return rgbOf(impl().control->elementTree().ejex().item(0).foreColor()); });
}

Color Chart::yAxeColor() const {
  return embedding::translateErrors([&] { return rgbOf(impl().control->elementTree().ejey().item(0).foreColor()); });
}

Color Chart::titleForecolor() const {
  return embedding::translateErrors([&] { return rgbOf(impl().control->elementTree().titulo().foreColor()); });
}

float Chart::axesFontSize() const {
  return embedding::translateErrors([&] { return impl().control->elementTree().ejex().item(0).font().size; });
}

float Chart::titleFontSize() const {
  return embedding::translateErrors([&] { return impl().control->elementTree().titulo().font().size; });
}

void Chart::saveGraph(const std::string& path) {
  // This one is a member of the control and goes through call, so the view hears of it. The savers
  // below paint the element tree themselves and notify nobody.
  embedding::translateErrors([&] { impl().callWith("saveGraph", Variant::string(platform::fromUtf8(path))); });
}

void Chart::savePng(const std::string& path, int32_t scale) const {
  embedding::translateErrors([&] { impl().save(path, host::PictureFormat::Png, scale); });
}

void Chart::saveSvg(const std::string& path, int32_t scale) const {
  embedding::translateErrors([&] { impl().save(path, host::PictureFormat::Svg, scale); });
}

void Chart::savePdf(const std::string& path, int32_t scale) const {
  embedding::translateErrors([&] { impl().save(path, host::PictureFormat::Pdf, scale); });
}

void Chart::save(const std::string& path, int32_t scale) const {
  // No format is named, so it is chosen from the path.
  embedding::translateErrors([&] { impl().save(path, host::pictureFormatFor(path, std::nullopt), scale); });
}

void Chart::save(const std::string& path, const std::string& format, int32_t scale) const {
  embedding::translateErrors([&] { impl().save(path, host::pictureFormatFor(path, format), scale); });
}

Image Chart::paint(int32_t scale) const {
  return embedding::translateErrors([&] { return impl().paintControl(scale); });
}

void Chart::paintInto(uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t scale) const {
  embedding::translateErrors([&] {
    // The stride is in bytes and must hold whole pixels. It is divided by 4 rather than the width
    // multiplied, which could overflow. For a width of 100, a stride of 396 gives 99 and is
    // refused, while 400 is enough. A negative stride fails the same comparison.
    if (pixels == nullptr || width < 0 || height < 0 || stride % 4 != 0 || stride / 4 < width)
      platform::raiseError(ErrorNumber::InvalidPropertyValue,
                           "A picture buffer needs pixels and a stride of at least 4 x its width");
    Impl& chart = impl();
    chart.painter().paintArgb(host::elementsOf(chart.control->elementTree()), scale, pixels, width, height, stride);
  });
}

PixelRect Chart::bounds() const {
  return embedding::translateErrors([&] {
    // Measured in the same pixels as plotArea and the rectangles given to a refresh handler.
    const host::PixelRect r = host::placeElements(host::elementsOf(impl().control->elementTree())).control;
    return PixelRect{r.left, r.top, r.width, r.height};
  });
}

void Chart::onRefresh(std::function<void(PixelRect)> handler) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    chart.refreshHandler = std::move(handler);
    // An empty handler takes the old one away, and listen disconnects the control if no view is
    // left either.
    chart.listen();
  });
}

void Chart::showIn(ChartView* view) {
  embedding::translateErrors([&] {
    Impl& chart = impl();
    // The view is not owned. It must live until null is passed here or the chart is destroyed,
    // because every later call and refresh goes to it. Null also sends messages back to standard
    // error.
    chart.viewBox.view = view;
    chart.listen();
  });
}

CurvettaInterface& Chart::curvetta() const {
  // Calls made through this interface go past Impl::call. The view gets no changed() for them, and
  // neither the query source nor what is followed is dropped.
  return embedding::translateErrors([&]() -> CurvettaInterface& { return impl().control->curvetta(); });
}

}  // namespace tessil
