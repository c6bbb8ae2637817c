// The typed C++ API of the Curvetta control: sizes in pixels, data in spans, text in UTF-8.
#pragma once

// pkg-config and CMake leave the language mode to the user; the API needs C++20's spans.
#if !defined(__cplusplus) || __cplusplus < 202002L
#error "tessil/chart.h needs C++20 or later: compile with -std=c++20 or a later standard"
#endif

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessil/error.h"
#include "tessil/export.h"

namespace tessil {

class CurvettaInterface;

/// An RGB colour, each channel 0 to 255.
struct Color {
  /// The red channel.
  uint8_t red = 0;
  /// The green channel.
  uint8_t green = 0;
  /// The blue channel.
  uint8_t blue = 0;
  /// Channel by channel.
  friend bool operator==(const Color&, const Color&) = default;
};

/// The ticks of both axes: the five fixed labels "###.###", or round numbers with marks.
enum class TickStyle : int16_t { Fixed = 0, Round = 1 };
/// An axis's scale.
enum class Scale : int16_t { Linear = 0, Logarithmic = 1 };
/// What x holds: numbers, or instants in seconds since 1970-01-01 UTC.
enum class AxisKind : int16_t { Number = 0, Time = 1 };
/// The zone a time axis shows its instants in.
enum class TimeZone { Utc, Local };

/// A window of the data, as setView takes it and view() gives it.
struct View {
  double minX = 0;
  double maxX = 0;
  double minY = 0;
  double maxY = 0;
};

/// The axes a zoom changes: the wheel alone zooms x, with Shift y, with Ctrl both.
enum class ZoomAxes { X, Y, Both };

/// What one press of a key does to the view: `+` and `-` zoom both axes around the plot's
/// centre, the arrows show what lies that way.
enum class ViewStep { ZoomIn, ZoomOut, Left, Right, Up, Down };

/// A point of a chart's series, as nearestPoint finds it: in data units.
struct NearestPoint {
  /// The point's x.
  double x = 0;
  /// The point's y.
  double y = 0;
  /// The name of its series (UTF-8; empty for a series drawn without one).
  std::string series;
  /// Its series' place among the chart's series, from 0.
  int32_t seriesIndex = 0;
  /// Its place in its series, from 0.
  uint32_t index = 0;
};

/// The four extents the control stores, as its getMaxX, getMinX, getMaxY and getMinY return
/// them.
struct Extents {
  /// The largest x drawn.
  double maxX = 0;
  /// The smallest x drawn.
  double minX = 0;
  /// The largest y drawn, plus 10.
  double maxY = 0;
  /// The smallest y drawn.
  double minY = 0;
  /// Value by value, exactly.
  friend bool operator==(const Extents&, const Extents&) = default;
};

/// A rectangle of whole pixels in the control's coordinates, origin top-left: `left` and
/// `top` included, `left + width` and `top + height` excluded.
struct PixelRect {
  /// The first column.
  int32_t left = 0;
  /// The first row.
  int32_t top = 0;
  /// The number of columns.
  int32_t width = 0;
  /// The number of rows.
  int32_t height = 0;
  /// Field by field.
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// A size in twips (15 to a pixel), as the host's resize event gives it.
struct Twips {
  /// Across.
  float width = 0;
  /// Down.
  float height = 0;
};

/// Where a resize reads a chart's query source again for its view (Chart::resizePixels).
enum class ViewRead {
  /// In the resize, on the chart's thread, as setView does.
  Here,
  /// Not in the resize: the host reads the view for the new width on a thread of its own
  /// (Chart::viewReader) and shows it (Chart::showView); until then the rows read for the
  /// old width are drawn at the new one.
  ByHost,
};

/// The component library file to create the control from, bypassing the registry.
struct Library {
  /// The path of libtessil.so (or of its versioned file).
  std::string path;
};

/// A read-only query of an SQLite file, as the records of drawFromRecordset: the first field
/// is x in thousandths, the field at the column given is y.
struct SqliteQuery {
  /// The database file (UTF-8); it is opened read-only.
  std::string path;
  /// The SELECT statement.
  std::string sql;
  /// When true the database returns only the records the chart needs at its size as it
  /// is when drawn (four a pixel column): the same picture and extents from far fewer
  /// records.
  bool reduce = false;
};

/// A query of a PostgreSQL server, run in a read-only transaction; fields as SqliteQuery.
struct PostgresQuery {
  /// A libpq connection string ("host=/run/postgresql dbname=weather").
  std::string conninfo;
  /// The SELECT statement.
  std::string sql;
  /// As SqliteQuery::reduce; the server does the reducing where its SQL can.
  bool reduce = false;
  /// A role that can write server files, run server programs or signal other sessions (a
  /// superuser among them) is refused unless this is true: a read-only transaction does not
  /// stop what its queries can do.
  bool allowPrivilegedRole = false;
  /// A channel (any name: it is quoted as an identifier) whose notifications tell a chart
  /// that follows this query to read it again (LISTEN, NOTIFY), in place of reading every
  /// interval; empty: none.
  std::string notifyChannel{};
};

/// The records of a chart's whole query as ViewReader::readWhole read them (opaque).
struct WholeQueryRecords;

/// The points of every query series of a chart for one view, as a ViewReader reads them from
/// the database and Chart::showView draws them: per pixel column of the view at most four
/// points of each series, in x order.
struct ViewRows {
  /// The view they were read for.
  View view;
  /// The plot surface's width in pixels they were read for.
  int32_t pixelWidth = 0;
  /// One series of points: x[i], y[i], in x order.
  struct Series {
    /// The series' name (UTF-8); empty for drawFromRecordset's.
    std::string name;
    std::vector<double> x;
    std::vector<double> y;
  };
  /// The chart's query series, in their order.
  std::vector<Series> series;
  /// Set by ViewReader::readWhole in place of series: the whole query's records, reduced to
  /// the plot surface as drawFromRecordset reduces them without a view.
  std::shared_ptr<WholeQueryRecords> wholeQuery;
};

/// Reads a chart's query series again for another view, from the database, on any thread:
/// it holds copies of the queries and of what it needs of the chart (made by
/// Chart::viewReader), and each read opens its own connection. Several reads may run at once.
class TESSIL_API ViewReader {
 public:
  ~ViewReader();
  ViewReader(const ViewReader&) = delete;
  ViewReader& operator=(const ViewReader&) = delete;

  /// The points of every series for `view` on a plot surface `pixelWidth` pixels wide, each
  /// series reduced by the database to what that view draws (the rows with x in the view,
  /// and one each side, grouped by the view's pixel columns). Error 380 for a view setView
  /// refuses or a width outside 1 to 32767; error 18 "User interrupt occurred" when cancel()
  /// stops it; the database's errors as drawFromRecordset raises them (3146 with its
  /// message for a failed query or a lost connection). A NULL or NaN y among the rows read
  /// is error 94 or 6 with gaps off, as the draw of every row refuses it; with gaps on it
  /// breaks the line there.
  ViewRows read(const View& view, int32_t pixelWidth);
  /// The whole query as autoView draws it (every row, reduced by the database to the plot
  /// surface's width when the reader was made), read here so that Chart::showView draws it
  /// without reading the database: rows.wholeQuery set, rows.view the homeView (or all 0
  /// when there is none). Errors and cancel() as read.
  ViewRows readWhole();
  /// From any thread: stops every read running now (SQLite's statement is interrupted, the
  /// PostgreSQL server told to cancel it), each then throwing error 18. A read that starts
  /// afterwards runs.
  void cancel();
  /// The chart's plot surface width in pixels when the reader was made.
  int32_t pixelWidth() const;
  /// The data's extents as a view: the one the chart showed when it was last drawn from the
  /// whole query (drawFromRecordset without a view, or autoView), which autoView shows again;
  /// none when the query was only ever drawn in a view.
  std::optional<View> homeView() const;
  /// The view the chart was set to (setView, showView, a gesture) when the reader was made;
  /// none while it showed its data's extents without one, as drawn from the whole query.
  std::optional<View> viewSet() const;

 private:
  friend class Chart;
  struct Impl;
  explicit ViewReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// The whole control as a user sees it, 0xAARRGGBB pixels (alpha always 255), rows from the
/// top; `width` and `height` are the control's size in pixels times the scale painted at.
struct Image {
  /// Pixels a row.
  int32_t width = 0;
  /// Rows.
  int32_t height = 0;
  /// width x height pixels, row after row.
  std::vector<uint32_t> pixels;
};

/// Where a chart shows while it draws, such as a widget of the host's toolkit (ChartWidget
/// is one). The chart calls it on its own thread, inside the member that draws.
class TESSIL_API ChartView {
 public:
  /// A view is destroyed through its own type or this one.
  virtual ~ChartView();
  /// The plot surface was cleared: a drawing starts, its tick labels already written.
  virtual void cleared() {}
  /// A member call has ended (a size, colour or text set, a drawing done or failed): what
  /// the control shows may have changed anywhere, so repaint all of it when convenient.
  virtual void changed() {}
  /// `area` of the control changed (a part of the plot surface after each segment drawn):
  /// repaint it now, from Chart::paint, so a long curve grows on screen.
  virtual void refreshed(PixelRect area) = 0;
  /// The control's warning box (a recordset without records): show `text` under `caption`
  /// modally and return once the user has answered it.
  virtual void message(const std::string& text, const std::string& caption) = 0;
};

/// One Curvetta control. Every member goes through the control's dispatch interface, by
/// name, so the control behaves exactly as any other host sees it. A failure throws
/// tessil::Error and leaves the control as the failing member leaves it; nothing else is
/// thrown (a chart moved from throws error 91). A chart belongs to the thread that created
/// it: call it from that thread only.
class TESSIL_API Chart {
 public:
  /// Creates tessil.Curvetta through the registry, as the curvetta commands do. When the
  /// registry has no registration of it, the library installed beside libtessil-chart.so
  /// is registered first. A registration that names another library is the user's and is
  /// left as it is: the control then comes from the installed library itself (the one this
  /// chart library was built with), and from the registered one only when that is missing.
  /// Error 429 when it cannot be created, with the reason.
  Chart();
  /// Creates the control from `library` directly, without reading or writing the registry.
  explicit Chart(const Library& library);
  /// As Chart(), the control given `size` before it is first shown in place of the design
  /// size. The control lays itself out from the sizes it has had, so a chart made at its
  /// size and one resized to it later may place their labels apart.
  explicit Chart(Twips size);
  /// Releases the control, then its library.
  ~Chart();
  /// Takes the control over; the chart moved from holds none (its calls throw error 91).
  Chart(Chart&&) noexcept;
  /// Releases this chart's control and takes the other's.
  Chart& operator=(Chart&&) noexcept;
  /// A control has one host: charts are not copied.
  Chart(const Chart&) = delete;
  /// Charts are not copied.
  Chart& operator=(const Chart&) = delete;

  /// Gives the control its size in pixels (15 twips each) and runs its layout. A new chart
  /// is 433 x 314 pixels, which gives a 368 x 220 plot surface. Error 380 for a negative
  /// size or one beyond 32767 pixels. A chart with a query source and a view whose plot
  /// surface changes width reads the view again for the new width (the rows read for the old
  /// one belong to other pixel columns), here, as setView does; when that read fails the
  /// chart is resized, keeps the rows it had, and the read's error is raised.
  void resizePixels(int32_t width, int32_t height);
  /// As resizePixels, the view's read where `read` says.
  void resizePixels(int32_t width, int32_t height, ViewRead read);
  /// Gives the control its size in twips, as the host's resize event does; a query source's
  /// view is read again as resizePixels reads it.
  void resizeTwips(float width, float height);
  /// As resizeTwips, the view's read where `read` says.
  void resizeTwips(float width, float height, ViewRead read);

  /// The plot surface's background colour.
  void setGraphBackColor(Color color);
  /// The colour the curve is drawn in.
  void setGraphForeColor(Color color);
  /// The colour of the x tick labels.
  void setXAxeColor(Color color);
  /// The colour of the y tick labels.
  void setYAxeColor(Color color);
  /// The tick labels' font size in points (error 6 beyond a 16-bit integer, 380 when not
  /// positive).
  void setAxesFontSize(int32_t points);
  /// The title, in UTF-8 (a malformed sequence shows as U+FFFD).
  void setTitle(std::string_view title);
  /// The title's colour.
  void setTitleForecolor(Color color);
  /// The title's font size in points; the layout runs again.
  void setTitleFontSize(int32_t points);

  /// Draws the points (x[i], y[i]) as one chain of segments and stores their extents, the
  /// largest y raised by 10. Empty spans are the member's error 9, with nothing changed;
  /// spans of different lengths are error 380, and the control is not called. A single
  /// point, or x values all equal, store their extents and fail with error 11.
  void drawLinear(std::span<const double> x, std::span<const double> y);
  /// Draws coefficients[0] + coefficients[1] x + ... sampled from `from` to `to` every
  /// `step`. The stored extents are left alone. No coefficients is error 9; a step that is
  /// not positive, or 32767 samples or more, error 6; `from` above `to` error 9.
  void drawPolynomial(std::span<const double> coefficients, double from, double to, double step);
  /// Draws field `column` of the query's records against their first field / 1000 and
  /// stores their extents. A query without records shows the control's warning box.
  ///
  /// With `reduce` on the chart keeps the query as its query source (see viewReader), until
  /// another drawing member, clearSeries or a draw without reduce replaces it. Where the
  /// chart has a view (setView), the database then reads only the rows with x inside the
  /// view and one each side, grouped by the view's pixel columns, and the series is drawn
  /// in x order (rows of equal x as one vertical run, lowest y first): the same surface as
  /// every row of the view drawn in x order. The stored extents are then those of the rows
  /// read. Rows with a NULL y in such a view are passed over.
  void drawFromRecordset(const SqliteQuery& query, int32_t column);
  /// As above, with the records of a PostgreSQL query; in a view the server reduces in one
  /// grouped aggregate without an order, which it may run in parallel.
  void drawFromRecordset(const PostgresQuery& query, int32_t column);

  // Following a growing table. The chart starts nothing of its own: the host calls poll()
  // on the chart's thread from its own timer or loop (a QTimer, a window's event loop, a
  // command's wait), and each read runs there, inside poll.
  /// Follows the query the chart was last drawn from with drawFromRecordset: reads it whole
  /// now, then, at each poll() due every `interval` (or on each notification of the
  /// PostgreSQL query's notifyChannel), only its rows whose first field is at or past the
  /// largest read so far (the query as a subquery, that bound a parameter). New rows extend
  /// the line; a view that showed the end of the data slides with it; and the points kept
  /// are reduced to the pixel columns the chart shows as they come, four a column at most,
  /// however long the table grows. A table that lost rows (truncated) is read whole again
  /// and drawn from what it holds, and rows that come with an x below the last one read are
  /// drawn, in x order, from the next whole read (after a view or size the chart did not
  /// slide to); the user is told of each once, through the view's message or on standard
  /// error. Error 91 when the chart was drawn from no query, 380 for a negative interval,
  /// the source's error (3146) when the first read fails. Drawing from another query
  /// follows that one; drawing anything else stops following.
  void follow(std::chrono::milliseconds interval);
  /// Waits at most `wait` until a read is due (none: only looks), then reads the new rows
  /// and draws them: a view or refresh handler hears only of the columns of the plot
  /// surface that changed, or of a change to all of the control when the view or the
  /// extents moved. True when the chart was drawn again; false, at once, while not
  /// following. A read that fails throws the source's error (a lost server: 3146) and
  /// leaves the picture as it was; the next due poll tries again.
  bool poll(std::chrono::milliseconds wait = std::chrono::milliseconds{0});
  /// Ends following; the picture stays.
  void stopFollowing();
  /// Whether the chart follows its query.
  bool following() const;

  /// The stored extents (all 0 on a new chart).
  Extents extents() const;

  // The chart of several series (the _Curvetta2 members). A call that fails leaves the
  // chart as it was.
  /// Draws one more series (x[i], y[i]) named `name` (UTF-8) over the chart, in the next
  /// colour of the palette; the extents become those of all series. Spans of different
  /// lengths are error 380 and the control is not called; a 33rd series is error 6.
  void addSeries(std::span<const double> x, std::span<const double> y, std::string_view name);
  /// Draws field `column` of the query's records against their first field / 1000 as one
  /// more series named `name`, as addSeries draws its points. A column the records lack is
  /// error 3265 naming it, a query without records error 3021. A reduced query is error 380
  /// before the query is run: the records kept for one series' pixel columns are not those
  /// of a chart of several (drawFromRecordset draws it).
  void addSeriesFromRecordset(const SqliteQuery& query, int32_t column, std::string_view name);
  /// As above, with the records of a PostgreSQL query.
  void addSeriesFromRecordset(const PostgresQuery& query, int32_t column, std::string_view name);
  /// Removes every series: the chart as a new one, its settings kept.
  void clearSeries();
  /// The number of series drawn.
  int32_t seriesCount() const;
  /// The colour of the series at `index` (from 0); error 9 for an index it has none at.
  void setSeriesColor(int32_t index, Color color);
  /// The titles under the x axis and beside the y axis (empty: none, and no room kept).
  void setXAxisTitle(std::string_view text);
  void setYAxisTitle(std::string_view text);
  /// A legend of the series in the corner of the plot hiding the fewest points.
  void setShowLegend(bool show);
  void setTickStyle(TickStyle style);
  /// Light lines at the ticks, under the curves.
  void setShowGrid(bool show);
  /// What the fixed ticks add to the largest y (10 on a new chart); error 380 below 0.
  void setYHeadroom(double value);
  /// A log scale over values at or below 0 is error 5.
  void setXScale(Scale scale);
  void setYScale(Scale scale);
  void setXAxisKind(AxisKind kind);
  void setTimeZone(TimeZone zone);
  /// Whether a NaN breaks the line rather than ending the drawing with error 6.
  void setGaps(bool on);
  /// Shows this window of the data; min >= max on either axis is error 380. A chart with a
  /// query source reads it again for the view first, here on the chart's thread (see
  /// viewReader for a read on another); when that read fails the chart is left as it was.
  void setView(const View& view);
  /// Shows the data's extents again; a chart with a query source draws the whole query
  /// again, as drawFromRecordset without a view.
  void autoView();
  /// A reader of the chart's query source for other views, to run on another thread; null
  /// when the chart has none (it was not drawn last by drawFromRecordset with reduce on).
  std::unique_ptr<ViewReader> viewReader() const;
  /// Sets `view` and draws `rows` (read for it by a ViewReader of this chart) as the chart's
  /// series, without reading the database: the end of a read made on another thread. The
  /// query source stays, so the next view can be read again. Error 380 for a view setView
  /// refuses. Rows of readWhole are drawn as autoView draws the whole query, `view` unused;
  /// the draw's errors then are those of drawFromRecordset.
  void showView(const View& view, const ViewRows& rows);
  /// The window of the data the plot shows.
  View view() const;

  // The gestures of an explorable chart, in pixels of the plot surface counted from its
  // top-left corner (plotArea() places it in the control). Each sets the view and redraws
  // the chart from its kept points; a chart without a view starts from the window its last
  // drawing mapped (the data's extents), and a chart with nothing drawn is left as it is.
  /// Zooms by `factor` (above 1 closer, below 1 farther) around the surface pixel `around`:
  /// the data under it stays under it, on the axes `axes` names. Closer than double precision
  /// can tell the pixel columns apart the view stops at the smallest width that still maps
  /// distinct columns; a factor that is not finite and above 0 changes nothing.
  void zoom(double factor, std::pair<double, double> around, ZoomAxes axes = ZoomAxes::X);
  /// Moves the view so that the data follows a drag of (dx, dy) pixels: right and down move
  /// the data right and down. A move beyond the finite doubles changes nothing.
  void pan(double dx, double dy);
  /// `notches` turns of a wheel (positive away from the user: closer), each zooming by
  /// 1.25, around the surface pixel `around`; a toolkit's wheel gives 120 to a notch.
  void wheel(double notches, std::pair<double, double> around, ZoomAxes axes = ZoomAxes::X);
  /// One press of a key, as every toolkit's widget maps its keys.
  void step(ViewStep step);
  /// Shows the data under the rectangle between the surface pixels `corner` and `opposite`
  /// (a rubber band), held to the surface; a band under 3 pixels either way changes nothing.
  void zoomTo(std::pair<double, double> corner, std::pair<double, double> opposite);
  /// The view each gesture above leads to from `from`, on the plot surface as it is now,
  /// without showing it: for a host that shows it later, as a widget does while a query is
  /// read for it. `from` itself where the gesture changes nothing (a band under 3 pixels).
  View zoomedView(const View& from, double factor, std::pair<double, double> around, ZoomAxes axes = ZoomAxes::X) const;
  View pannedView(const View& from, double dx, double dy) const;
  View wheeledView(const View& from, double notches, std::pair<double, double> around,
                   ZoomAxes axes = ZoomAxes::X) const;
  View steppedView(const View& from, ViewStep step) const;
  View bandedView(const View& from, std::pair<double, double> corner, std::pair<double, double> opposite) const;
  /// The point of the chart's series drawn nearest to the surface pixel (px, py), of those
  /// drawn inside the surface; none when no point lies there. Found through an index of the
  /// drawing's pixel columns, built once a drawing. A place that is not finite is error 380.
  std::optional<NearestPoint> nearestPoint(double px, double py) const;
  /// The line a hover reads out for `point` (UTF-8): its series' name where it has one, then
  /// x (an instant in full on a time axis, in the chart's zone) and y, each to seven
  /// significant digits with the chart's decimal separator.
  std::string readout(const NearestPoint& point) const;
  /// The plot surface's rectangle in the control's pixels.
  PixelRect plotArea() const;

  // The settings above read back from the control's own queries, which change nothing: a
  // view hears of none of them.
  /// The colour the series at `index` (from 0) is drawn in, a system colour resolved; error 9
  /// for an index the chart has no series at.
  Color seriesColor(int32_t index) const;
  /// The name of the series at `index` (from 0), in UTF-8; error 9 as seriesColor.
  std::string seriesName(int32_t index) const;
  /// The axis titles (empty: none).
  std::string xAxisTitle() const;
  std::string yAxisTitle() const;
  bool showLegend() const;
  TickStyle tickStyle() const;
  bool showGrid() const;
  double yHeadroom() const;
  Scale xScale() const;
  Scale yScale() const;
  AxisKind xAxisKind() const;
  TimeZone timeZone() const;
  bool gaps() const;

  /// The title as the control holds it, in UTF-8.
  std::string title() const;
  /// The colours the control paints with, a system colour (the design colours) resolved to
  /// its RGB value: the plot surface's background, the curve, the x and y tick labels and
  /// the title.
  Color graphBackColor() const;
  /// The curve's colour.
  Color graphForeColor() const;
  /// The x tick labels' colour.
  Color xAxeColor() const;
  /// The y tick labels' colour.
  Color yAxeColor() const;
  /// The title's colour.
  Color titleForecolor() const;
  /// The tick labels' font size in points, as the control keeps it (a single).
  float axesFontSize() const;
  /// The title's font size in points.
  float titleFontSize() const;

  /// Saves the plot surface as a 24-bit BMP file (UTF-8 path), creating or replacing it
  /// safely: the control's saveGraph.
  void saveGraph(const std::string& path);
  /// Saves the whole control, as a user sees it, as a PNG file at `scale` (1 to 4: every
  /// length `scale` times its size at 15 twips a pixel; error 380 for another), creating or
  /// replacing the file safely.
  void savePng(const std::string& path, int32_t scale = 1) const;
  /// The same as an SVG drawing, its texts as text.
  void saveSvg(const std::string& path, int32_t scale = 1) const;
  /// The same as a one-page PDF document.
  void savePdf(const std::string& path, int32_t scale = 1) const;
  /// The same in the format `path`'s extension names: .png, .svg, .pdf or .bmp (the whole
  /// control's pixels), in any case; error 380 for another, its description naming the path.
  void save(const std::string& path, int32_t scale = 1) const;
  /// The same in the format named `format` (png, svg, pdf or bmp, in any case), whatever
  /// `path`'s extension; error 380 for another, its description naming it.
  void save(const std::string& path, const std::string& format, int32_t scale = 1) const;
  /// The whole control painted at `scale` (1 to 4), for a host that shows it itself.
  Image paint(int32_t scale = 1) const;
  /// Paints the control at `scale` into a buffer of the host's: `width` x `height` 32-bit
  /// pixels 0xAARRGGBB in native byte order (Qt's QImage::Format_ARGB32_Premultiplied,
  /// cairo's ARGB32), `stride` bytes a row (a multiple of 4, at least 4 x width). The
  /// picture's top-left part lands there, as far as the buffer reaches, opaque.
  void paintInto(uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t scale = 1) const;
  /// The control's size in pixels.
  PixelRect bounds() const;

  /// Calls `handler` with the changed rectangle each time the plot surface repaints, inside
  /// the member that draws: once per segment. Replaces an earlier handler; an empty one
  /// removes it. What the handler throws is caught and dropped.
  void onRefresh(std::function<void(PixelRect)> handler);
  /// Shows the chart in `view` from now on (null: in none); `view` must outlive the chart or
  /// be removed first. Without a view, the warning box is written to standard error.
  void showIn(ChartView* view);

  /// The late-bound door to the same control: its dual interface `_Curvetta` (include
  /// <tessil/curvetta.h> to use it), for calls by dispatch identifier or name through
  /// invoke, or through the dual entries. The chart holds the reference for its life: do
  /// not release it. A view hears of calls made this way only through refreshes.
  CurvettaInterface& curvetta() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Impl& impl() const;
};

}  // namespace tessil
