// The Qt widget: resize events size the control, its notices repaint the widget, and the
// pointer and the keys explore the chart through its typed gestures.
#include "tessil/qt/chart_widget.h"

#include "host/qt/view_reads.h"

#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace tessil {

namespace {

// A draw runs without the event loop, so its refreshes are painted at once: the first of a
// draw, then at most one synchronous repaint per interval.
constexpr qint64 kRepaintIntervalMs = 15;

// A frame: gestures gathered for longer wait no further, and a frame held longer is slow.
constexpr qint64 kFrameMs = 16;
// Qt counts a wheel's turn in eighths of a degree, 120 to a notch.
constexpr double kWheelNotch = 120;
// Notches gathered into one zoom stop at this many either way: far past where the view
// stops, and short of where the factor would overflow.
constexpr double kMostNotches = 1000;
// A picture scaled past this many pixels a side shows nothing a pixel would.
constexpr double kLargestScaledSide = 1e5;
// Zooms gathered into one keep their centre while the cursor moves less than this.
constexpr double kSameCursor = 0.5;

QRect rectOf(PixelRect r) { return QRect(r.left, r.top, r.width, r.height); }

// How far `value` lies from `low` to `high`, 0 to 1 inside.
double fractionOf(double value, double low, double high, bool logarithmic) {
  if (!logarithmic) return (value - low) / (high - low);
  return (std::log10(value) - std::log10(low)) / (std::log10(high) - std::log10(low));
}

QString errorText(int32_t number, const std::string& description) {
  return QStringLiteral("error %1: %2").arg(number).arg(QString::fromStdString(description));
}

QString errorText(const Error& error) { return errorText(error.number(), error.description()); }

ZoomAxes axesOf(Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) return ZoomAxes::Both;
  if (modifiers & Qt::ShiftModifier) return ZoomAxes::Y;
  return ZoomAxes::X;
}

}  // namespace

// The gestures' state: the drag or band under way, the hover, the gestures gathered for the
// next frame, and the frame clock.
class __attribute__((visibility("hidden"))) ChartWidget::Explorer final {
 public:
  explicit Explorer(ChartWidget& widget)
      : widget_(widget), reads_(widget, [this](qt::ViewReads::Outcome outcome) { delivered(std::move(outcome)); }) {
    frame_.setSingleShot(true);
    QObject::connect(&frame_, &QTimer::timeout, &widget_, [this] { flush(); });
    resized_.setSingleShot(true);
    QObject::connect(&resized_, &QTimer::timeout, &widget_, [this] { readAtNewSize(); });
  }

  // Times what runs while it lives as one frame of the GUI thread; a clock started inside
  // another is part of the other's frame.
  class FrameClock {
   public:
    explicit FrameClock(Explorer& explorer) : explorer_(explorer) {
      ++explorer_.clocks_;
      clock_.start();
    }
    ~FrameClock() {
      if (--explorer_.clocks_ == 0) explorer_.recordFrame(static_cast<double>(clock_.nsecsElapsed()) / 1e6);
    }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

   private:
    Explorer& explorer_;
    QElapsedTimer clock_;
  };

  void recordFrame(double milliseconds) {
    lastFrameMs = milliseconds;
    if (milliseconds > static_cast<double>(kFrameMs)) ++slowFrames;
  }

  // The pointer's place on the plot surface, in its pixels from its top-left corner.
  QPointF onSurface(QPointF position) const {
    const PixelRect area = widget_.chart_.plotArea();
    return position - QPointF(area.left, area.top);
  }

  bool insideSurface(QPointF position) const {
    const PixelRect area = widget_.chart_.plotArea();
    return QRectF(area.left, area.top, area.width, area.height).contains(position);
  }

  // A wheel's turn waits for the frame, added to one already waiting at the same place.
  void wheelLater(double notches, QPointF at, ZoomAxes axes) {
    if (pending_ != Pending::Zoom || axes != zoomAxes_ || std::abs(at.x() - zoomAt_.x()) > kSameCursor ||
        std::abs(at.y() - zoomAt_.y()) > kSameCursor) {
      flush();
      pending_ = Pending::Zoom;
      zoomNotches_ = 0;
      zoomAt_ = at;
      zoomAxes_ = axes;
    }
    zoomNotches_ = std::clamp(zoomNotches_ + notches, -kMostNotches, kMostNotches);
    schedule();
  }

  void panLater(double dx, double dy) {
    if (pending_ != Pending::Pan) {
      flush();
      pending_ = Pending::Pan;
      panX_ = panY_ = 0;
    }
    panX_ += dx;
    panY_ += dy;
    schedule();
  }

  // Carries out the gestures waiting, as one redraw.
  void flush() {
    frame_.stop();
    const Pending what = pending_;
    pending_ = Pending::None;
    if (what == Pending::None) return;
    const FrameClock clock(*this);
    if (what == Pending::Zoom) {
      const QPointF at = onSurface(zoomAt_);
      request([&](const Chart& chart, const tessil::View& from) {
        return chart.wheeledView(from, zoomNotches_, {at.x(), at.y()}, zoomAxes_);
      });
    } else {
      request([&](const Chart& chart, const tessil::View& from) { return chart.pannedView(from, panX_, panY_); });
    }
    sinceFlush_.start();
  }

  // Drops what waits and what is under way, the reads of a query chart among them.
  void drop() {
    frame_.stop();
    pending_ = Pending::None;
    dragging_ = false;
    band_.reset();
    hover_.reset();
    forgetReads();
  }

  // The host drew or set something itself: the views read for the chart as it was are
  // not to be shown.
  void forgetReads() {
    reads_.forget();
    target_.reset();
    wholeRead_ = false;
    resized_.stop();
    widthChanged_ = false;
  }

  // A gesture of a key, the wheel, a drag or a band: `next` gives the view it leads to
  // from the one it starts at, the view asked for last (still being read) or the one shown.
  template <class Next>
  void request(Next next) {
    try {
      const Chart& chart = widget_.chart_;
      const tessil::View from = target_.value_or(chart.view());
      const tessil::View to = next(chart, from);
      if (sameView(to, from)) return;
      show(to);
    } catch (const Error& error) {
      status = errorText(error);
      widget_.update();
    }
  }

  // Home and the double-click: the data's extents. A query chart's whole query is read on
  // another thread, as autoView would read it here, and drawn as autoView draws it; its
  // last picture is shown scaled to the data's extents meanwhile.
  void home() {
    Chart& chart = widget_.chart_;
    std::unique_ptr<ViewReader> reader;
    try {
      reader = chart.viewReader();
    } catch (const Error& error) {
      status = errorText(error);
      widget_.update();
      return;
    }
    if (!reader) return gesture([](Chart& c) { c.autoView(); });
    // Already at its extents, without a view, and nothing else asked for: nothing to read.
    if (!target_ && !reader->viewSet()) return;
    const tessil::View extents = reader->homeView().value_or(chart.view());
    target_ = extents;
    wholeRead_ = true;
    hover_.reset();
    reads_.startWhole(std::move(reader), extents);
    widget_.update();
  }

  // Shows `view`: a chart of kept points is drawn again for it at once; a chart with a
  // query source is read for it on another thread, its last picture shown scaled to the
  // view until the rows arrive.
  void show(const tessil::View& view) {
    std::unique_ptr<ViewReader> reader = widget_.chart_.viewReader();
    if (!reader) {
      gesture([&](Chart& chart) { chart.setView(view); });
      return;
    }
    target_ = view;
    wholeRead_ = false;
    hover_.reset();
    reads_.start(std::move(reader), view);
    widget_.update();
  }

  // The newest read's outcome: its rows drawn, or its error shown over the last picture
  // (the next gesture reads again).
  void delivered(qt::ViewReads::Outcome outcome) {
    const FrameClock clock(*this);
    if (outcome.rows) {
      gesture([&](Chart& chart) { chart.showView(outcome.view, *outcome.rows); });
      if (status.isEmpty()) {
        target_.reset();
        wholeRead_ = false;
      }
    } else {
      status = errorText(outcome.errorNumber, outcome.description);
      widget_.update();
    }
  }

  // While a view is read, the last picture's plot surface drawn where that view puts it.
  void paintScaled(QPainter& painter, const QImage& picture, int scale) const {
    const Chart& chart = widget_.chart_;
    const tessil::View shown = chart.view();
    const tessil::View& to = *target_;
    const PixelRect area = chart.plotArea();
    const bool logX = chart.xScale() == Scale::Logarithmic;
    const bool logY = chart.yScale() == Scale::Logarithmic;
    const double left = fractionOf(shown.minX, to.minX, to.maxX, logX);
    const double right = fractionOf(shown.maxX, to.minX, to.maxX, logX);
    const double bottom = fractionOf(shown.minY, to.minY, to.maxY, logY);
    const double top = fractionOf(shown.maxY, to.minY, to.maxY, logY);
    const QRect surface(area.left, area.top, area.width, area.height);
    const Color back = chart.graphBackColor();
    painter.save();
    painter.setClipRect(surface);
    painter.fillRect(surface, QColor(back.red, back.green, back.blue));
    const QRectF place(area.left + left * area.width, area.top + (1 - top) * area.height, (right - left) * area.width,
                       (top - bottom) * area.height);
    // Zoomed far in, the old picture is a blur of one pixel: the surface alone shows.
    if (place.isValid() && place.width() < kLargestScaledSide && place.height() < kLargestScaledSide)
      painter.drawImage(place, picture,
                        QRectF(area.left * scale, area.top * scale, area.width * scale, area.height * scale));
    painter.restore();
  }

  // Runs a gesture on the chart, its redraw painted once it is done rather than segment by
  // segment; a refusal goes to the status line, and a gesture that works clears it.
  template <class Gesture>
  void gesture(Gesture run) {
    redrawing = true;
    try {
      run(widget_.chart_);
      status.clear();
    } catch (const Error& error) {
      status = errorText(error);
    }
    redrawing = false;
    widget_.update();
  }

  // Zooms to the rectangle between two places of the pointer.
  void zoomToBand(QPointF corner, QPointF opposite) {
    flush();
    const QPointF a = onSurface(corner);
    const QPointF b = onSurface(opposite);
    request([&](const Chart& chart, const tessil::View& from) {
      return chart.bandedView(from, {a.x(), a.y()}, {b.x(), b.y()});
    });
  }

  // The plot surface changed width: a query chart's view is read again for its new pixel
  // columns, once a frame however fast the edge is dragged, the old rows drawn at the new
  // width meanwhile.
  void resized(bool widthChanged) {
    if (!widthChanged) return;
    widthChanged_ = true;
    if (!resized_.isActive()) resized_.start(static_cast<int>(kFrameMs));
  }

  void readAtNewSize() {
    if (!widthChanged_) return;
    widthChanged_ = false;
    try {
      std::unique_ptr<ViewReader> reader = widget_.chart_.viewReader();
      if (!reader) return;
      // A view being read is read again for the new width, else the view the chart shows;
      // a chart shown at its data's extents without a view has no view columns to keep.
      const bool reading = target_ && reads_.awaited();
      if (reading && wholeRead_) {
        reads_.startWhole(std::move(reader), *target_);
        return;
      }
      const std::optional<tessil::View> view = reading ? target_ : reader->viewSet();
      if (!view) return;
      hover_.reset();
      target_ = *view;
      wholeRead_ = false;
      reads_.start(std::move(reader), *view);
      widget_.update();
    } catch (const Error& error) {
      status = errorText(error);
      widget_.update();
    }
  }

  // A view of the chart's being read, and the picture shown scaled to it meanwhile.
  bool awaitingView() const noexcept { return target_.has_value(); }

  // The point to label for the hover, and where it is drawn in the widget.
  struct Hovered {
    NearestPoint point;
    QPointF place;
  };
  std::optional<Hovered> hovered() const {
    if (!hover_ || target_) return std::nullopt;
    const Chart& chart = widget_.chart_;
    const QPointF at = onSurface(*hover_);
    const std::optional<NearestPoint> point = chart.nearestPoint(at.x(), at.y());
    if (!point) return std::nullopt;
    const tessil::View shown = chart.view();
    const PixelRect area = chart.plotArea();
    const double fx = fractionOf(point->x, shown.minX, shown.maxX, chart.xScale() == Scale::Logarithmic);
    const double fy = fractionOf(point->y, shown.minY, shown.maxY, chart.yScale() == Scale::Logarithmic);
    return Hovered{*point, QPointF(area.left + fx * area.width, area.top + (1 - fy) * area.height)};
  }

  // The hover's crosshair and label, the band and the status line, over the picture.
  void paintOver(QPainter& painter) const {
    if (const std::optional<Hovered> shown = hovered()) {
      const PixelRect area = widget_.chart_.plotArea();
      painter.setPen(QPen(QColor(96, 96, 96), 1));
      const QPointF at = shown->place;
      painter.drawLine(QPointF(area.left, at.y()), QPointF(area.left + area.width, at.y()));
      painter.drawLine(QPointF(at.x(), area.top), QPointF(at.x(), area.top + area.height));
      painter.drawEllipse(at, 3, 3);
      const QString label = QString::fromStdString(widget_.chart_.readout(shown->point));
      const QFontMetrics metrics = painter.fontMetrics();
      QRect box = metrics.boundingRect(label).adjusted(-4, -2, 4, 2);
      box.moveTopLeft((at + QPointF(8, 8)).toPoint());
      if (box.right() > widget_.width() - 1) box.moveRight(static_cast<int>(at.x()) - 8);
      if (box.bottom() > widget_.height() - 1) box.moveBottom(static_cast<int>(at.y()) - 8);
      painter.fillRect(box, QColor(255, 255, 225));
      painter.setPen(QColor(0, 0, 0));
      painter.drawRect(box.adjusted(0, 0, -1, -1));
      painter.drawText(box, Qt::AlignCenter, label);
    }
    if (band_) {
      painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
      painter.setBrush(QColor(0, 90, 200, 40));
      painter.drawRect(QRectF(band_->first, band_->second).normalized());
      painter.setBrush(Qt::NoBrush);
    }
    if (!status.isEmpty()) {
      const QFontMetrics metrics = painter.fontMetrics();
      const QRect line(0, widget_.height() - metrics.height() - 4, widget_.width(), metrics.height() + 4);
      painter.fillRect(line, QColor(250, 230, 200));
      painter.setPen(QColor(120, 0, 0));
      painter.drawText(line.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       metrics.elidedText(status, Qt::ElideRight, line.width() - 8));
    }
  }

  bool overlaid() const { return target_ || hover_ || band_ || !status.isEmpty(); }

  // Repaints for a change of the hover or the band alone: the picture kept may serve.
  void repaintOverlay() {
    overlayOnly = true;
    widget_.update();
  }

  bool interactive = true;
  // While a gesture redraws, its refreshes are not painted one by one.
  bool redrawing = false;
  // The picture kept in picture_ is the control's as it stands, and the paint asked for
  // changes only what is drawn over it.
  bool pictureCurrent = false;
  bool overlayOnly = false;
  double lastFrameMs = 0;
  int slowFrames = 0;
  QString status;

  bool dragging_ = false;
  QPointF dragFrom_;
  // The band's corner where the button went down, and the pointer's place now.
  std::optional<std::pair<QPointF, QPointF>> band_;
  std::optional<QPointF> hover_;

 private:
  enum class Pending { None, Zoom, Pan };

  // The frame's gestures go at the next frame: at once when the last went a frame ago.
  void schedule() {
    if (frame_.isActive()) return;
    const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : kFrameMs;
    frame_.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
  }

  static bool sameView(const tessil::View& a, const tessil::View& b) {
    return a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY;
  }

  ChartWidget& widget_;
  int clocks_ = 0;
  qt::ViewReads reads_;
  // The view asked for last while it is read (or its read failed), and whether that read
  // is of the whole query (Home).
  std::optional<tessil::View> target_;
  bool wholeRead_ = false;
  QTimer frame_;
  // A resize's read waits for the frame; the width changed since the last one.
  QTimer resized_;
  bool widthChanged_ = false;
  QElapsedTimer sinceFlush_;
  Pending pending_ = Pending::None;
  double zoomNotches_ = 0;
  QPointF zoomAt_;
  ZoomAxes zoomAxes_ = ZoomAxes::X;
  double panX_ = 0;
  double panY_ = 0;
};

class __attribute__((visibility("hidden"))) ChartWidget::View final : public ChartView {
 public:
  explicit View(ChartWidget& widget) : widget_(widget) { sinceRepaint_.start(); }

  // A draw's first segment shows at once.
  void cleared() override {
    widget_.explorer_->pictureCurrent = false;
    repaintNext_ = true;
  }

  // The regions changed since the last repaint are gathered and repainted together; what a
  // draw changes after its last repaint is painted once the call ends (changed()). A
  // gesture's redraw shows only once it is done.
  void refreshed(PixelRect area) override {
    widget_.explorer_->pictureCurrent = false;
    pending_ = pending_.united(rectOf(area));
    if (widget_.explorer_->redrawing) return;
    if ((repaintNext_ || sinceRepaint_.elapsed() >= kRepaintIntervalMs) && widget_.isVisible()) {
      widget_.repaint(pending_);
      pending_ = QRect();
      sinceRepaint_.restart();
      repaintNext_ = false;
    }
  }

  void changed() override {
    widget_.explorer_->pictureCurrent = false;
    if (!widget_.explorer_->redrawing) widget_.explorer_->forgetReads();
    pending_ = QRect();
    widget_.update();
  }

  void message(const std::string& text, const std::string& caption) override {
    QMessageBox::warning(&widget_, QString::fromStdString(caption), QString::fromStdString(text));
  }

 private:
  ChartWidget& widget_;
  QElapsedTimer sinceRepaint_;
  bool repaintNext_ = false;
  QRect pending_;
};

ChartWidget::ChartWidget(QWidget* parent) : ChartWidget(Chart{}, parent) {}

ChartWidget::ChartWidget(const Library& library, QWidget* parent) : ChartWidget(Chart{library}, parent) {}

ChartWidget::ChartWidget(Chart chart, QWidget* parent)
    : QWidget(parent),
      chart_(std::move(chart)),
      view_(std::make_unique<View>(*this)),
      explorer_(std::make_unique<Explorer>(*this)) {
  // Every pixel comes from the control's picture: Qt need not clear what is painted over.
  setAttribute(Qt::WA_OpaquePaintEvent);
  chart_.showIn(view_.get());
  const PixelRect bounds = chart_.bounds();
  resize(bounds.width, bounds.height);
  setInteractive(true);
}

ChartWidget::~ChartWidget() { chart_.showIn(nullptr); }

Chart& ChartWidget::chart() noexcept { return chart_; }

const Chart& ChartWidget::chart() const noexcept { return chart_; }

QSize ChartWidget::sizeHint() const { return QSize(433, 314); }

void ChartWidget::setInteractive(bool on) {
  explorer_->drop();
  explorer_->status.clear();
  explorer_->interactive = on;
  setMouseTracking(on);
  setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
  update();
}

bool ChartWidget::isInteractive() const noexcept { return explorer_->interactive; }

double ChartWidget::lastFrameMilliseconds() const noexcept { return explorer_->lastFrameMs; }

int ChartWidget::slowFrames() const noexcept { return explorer_->slowFrames; }

QString ChartWidget::statusText() const { return explorer_->status; }

QString ChartWidget::hoverText() const {
  if (!explorer_->interactive) return {};
  try {
    const std::optional<Explorer::Hovered> shown = explorer_->hovered();
    return shown ? QString::fromStdString(chart_.readout(shown->point)) : QString();
  } catch (const Error&) {
    return {};
  }
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
  const Explorer::FrameClock clock(*explorer_);
  const QSize size = event->size();
  explorer_->pictureCurrent = false;
  explorer_->redrawing = true;
  bool widthChanged = false;
  try {
    const int32_t surfaceWidth = chart_.plotArea().width;
    // Not read in the event: the explorer reads the view for the new width on its worker.
    chart_.resizePixels(std::clamp(size.width(), 0, 32767), std::clamp(size.height(), 0, 32767), ViewRead::ByHost);
    widthChanged = chart_.plotArea().width != surfaceWidth;
  } catch (const Error& error) {
    qWarning("tessil::ChartWidget: %s", error.what());
  }
  explorer_->redrawing = false;
  explorer_->resized(widthChanged);
  QWidget::resizeEvent(event);
}

void ChartWidget::paintEvent(QPaintEvent* event) {
  const Explorer::FrameClock clock(*explorer_);
  // The painter's scale nearest the screen's, so the picture is as sharp as the screen; the
  // image covers the widget, and where the control is smaller (beyond its largest size) the
  // painter leaves the rest as the widget's background.
  const double ratio = devicePixelRatioF();
  const int scale = std::clamp(static_cast<int>(std::ceil(ratio)), 1, 4);
  if (picture_.size() != size() * scale) {
    picture_ = QImage(size() * scale, QImage::Format_ARGB32_Premultiplied);
    explorer_->pictureCurrent = false;
  }
  // A fixed widget paints the control's picture afresh each time; an explorable one keeps it
  // while only the hover or the band moved, so they cost no repainting of the control.
  const bool kept = explorer_->interactive && explorer_->pictureCurrent && explorer_->overlayOnly;
  explorer_->overlayOnly = false;
  if (!kept) {
    picture_.fill(palette().window().color());
    try {
      chart_.paintInto(reinterpret_cast<uint32_t*>(picture_.bits()), picture_.width(), picture_.height(),
                       static_cast<int32_t>(picture_.bytesPerLine()), scale);
      explorer_->pictureCurrent = true;
    } catch (const Error& error) {
      qWarning("tessil::ChartWidget: %s", error.what());
    }
  }
  picture_.setDevicePixelRatio(scale);
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(QPoint(0, 0), picture_);
  if (explorer_->interactive && explorer_->overlaid()) {
    try {
      if (explorer_->awaitingView()) explorer_->paintScaled(painter, picture_, scale);
      explorer_->paintOver(painter);
    } catch (const Error& error) {
      qWarning("tessil::ChartWidget: %s", error.what());
    }
  }
}

void ChartWidget::wheelEvent(QWheelEvent* event) {
  if (!explorer_->interactive) return QWidget::wheelEvent(event);
  const Explorer::FrameClock clock(*explorer_);
  // Shift turns a vertical wheel horizontal on some platforms: either direction counts.
  const QPoint delta = event->angleDelta();
  const int notches = delta.y() != 0 ? delta.y() : delta.x();
  if (notches != 0) explorer_->wheelLater(notches / kWheelNotch, event->position(), axesOf(event->modifiers()));
  event->accept();
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
  if (!explorer_->interactive) return QWidget::mousePressEvent(event);
  const Explorer::FrameClock clock(*explorer_);
  if (event->button() == Qt::LeftButton) {
    explorer_->dragging_ = true;
    explorer_->dragFrom_ = event->position();
    explorer_->hover_.reset();
  } else if (event->button() == Qt::RightButton) {
    explorer_->band_ = std::pair{event->position(), event->position()};
    explorer_->hover_.reset();
  }
  explorer_->repaintOverlay();
  event->accept();
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!explorer_->interactive) return QWidget::mouseMoveEvent(event);
  const Explorer::FrameClock clock(*explorer_);
  const QPointF at = event->position();
  if (explorer_->dragging_) {
    const QPointF moved = at - explorer_->dragFrom_;
    explorer_->dragFrom_ = at;
    explorer_->panLater(moved.x(), moved.y());
  } else if (explorer_->band_) {
    explorer_->band_->second = at;
    explorer_->repaintOverlay();
  } else {
    const bool was = explorer_->hover_.has_value();
    if (explorer_->insideSurface(at))
      explorer_->hover_ = at;
    else
      explorer_->hover_.reset();
    if (was || explorer_->hover_) explorer_->repaintOverlay();
  }
  event->accept();
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!explorer_->interactive) return QWidget::mouseReleaseEvent(event);
  const Explorer::FrameClock clock(*explorer_);
  if (event->button() == Qt::LeftButton && explorer_->dragging_) {
    explorer_->dragging_ = false;
    explorer_->flush();
  } else if (event->button() == Qt::RightButton && explorer_->band_) {
    const QPointF corner = explorer_->band_->first;
    explorer_->band_.reset();
    explorer_->zoomToBand(corner, event->position());
    update();
  }
  event->accept();
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!explorer_->interactive) return QWidget::mouseDoubleClickEvent(event);
  const Explorer::FrameClock clock(*explorer_);
  if (event->button() == Qt::LeftButton) {
    explorer_->dragging_ = false;
    explorer_->flush();
    explorer_->home();
  }
  event->accept();
}

void ChartWidget::keyPressEvent(QKeyEvent* event) {
  if (!explorer_->interactive) return QWidget::keyPressEvent(event);
  const Explorer::FrameClock clock(*explorer_);
  const auto stepOf = [](int key) -> std::optional<ViewStep> {
    switch (key) {
      case Qt::Key_Plus:
      case Qt::Key_Equal:
        return ViewStep::ZoomIn;
      case Qt::Key_Minus:
        return ViewStep::ZoomOut;
      case Qt::Key_Left:
        return ViewStep::Left;
      case Qt::Key_Right:
        return ViewStep::Right;
      case Qt::Key_Up:
        return ViewStep::Up;
      case Qt::Key_Down:
        return ViewStep::Down;
      default:
        return std::nullopt;
    }
  };
  if (event->key() == Qt::Key_Home) {
    explorer_->flush();
    explorer_->home();
  } else if (const std::optional<ViewStep> step = stepOf(event->key())) {
    explorer_->flush();
    explorer_->request([&](const Chart& chart, const tessil::View& from) { return chart.steppedView(from, *step); });
  } else {
    return QWidget::keyPressEvent(event);
  }
  event->accept();
}

void ChartWidget::leaveEvent(QEvent* event) {
  if (explorer_->hover_) {
    explorer_->hover_.reset();
    explorer_->repaintOverlay();
  }
  QWidget::leaveEvent(event);
}

}  // namespace tessil
