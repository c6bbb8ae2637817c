// The Qt widget: resize events size the control, its notices repaint the widget.
#include "tessil/qt/chart_widget.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace tessil {

namespace {

// A draw runs without the event loop, so its refreshes are painted at once: the first of a
// draw, then at most one synchronous repaint per interval.
constexpr qint64 kRepaintIntervalMs = 15;

QRect rectOf(PixelRect r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace

class __attribute__((visibility("hidden"))) ChartWidget::View final : public ChartView {
 public:
  explicit View(ChartWidget& widget) : widget_(widget) { sinceRepaint_.start(); }

  // A draw's first segment shows at once.
  void cleared() override { repaintNext_ = true; }

  // The regions changed since the last repaint are gathered and repainted together; what a
  // draw changes after its last repaint is painted once the call ends (changed()).
  void refreshed(PixelRect area) override {
    pending_ = pending_.united(rectOf(area));
    if ((repaintNext_ || sinceRepaint_.elapsed() >= kRepaintIntervalMs) && widget_.isVisible()) {
      widget_.repaint(pending_);
      pending_ = QRect();
      sinceRepaint_.restart();
      repaintNext_ = false;
    }
  }

  void changed() override {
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
    : QWidget(parent), chart_(std::move(chart)), view_(std::make_unique<View>(*this)) {
  // Every pixel comes from the control's picture: Qt need not clear what is painted over.
  setAttribute(Qt::WA_OpaquePaintEvent);
  chart_.showIn(view_.get());
  const PixelRect bounds = chart_.bounds();
  resize(bounds.width, bounds.height);
}

ChartWidget::~ChartWidget() { chart_.showIn(nullptr); }

Chart& ChartWidget::chart() noexcept { return chart_; }

const Chart& ChartWidget::chart() const noexcept { return chart_; }

QSize ChartWidget::sizeHint() const { return QSize(433, 314); }

void ChartWidget::resizeEvent(QResizeEvent* event) {
  const QSize size = event->size();
  try {
    chart_.resizePixels(std::clamp(size.width(), 0, 32767), std::clamp(size.height(), 0, 32767));
  } catch (const Error& error) {
    qWarning("tessil::ChartWidget: %s", error.what());
  }
  QWidget::resizeEvent(event);
}

void ChartWidget::paintEvent(QPaintEvent* event) {
  // The painter's scale nearest the screen's, so the picture is as sharp as the screen; the
  // image covers the widget, and where the control is smaller (beyond its largest size) the
  // painter leaves the rest as the widget's background.
  const double ratio = devicePixelRatioF();
  const int scale = std::clamp(static_cast<int>(std::ceil(ratio)), 1, 4);
  if (picture_.size() != size() * scale) picture_ = QImage(size() * scale, QImage::Format_ARGB32_Premultiplied);
  picture_.fill(palette().window().color());
  try {
    chart_.paintInto(reinterpret_cast<uint32_t*>(picture_.bits()), picture_.width(), picture_.height(),
                     static_cast<int32_t>(picture_.bytesPerLine()), scale);
  } catch (const Error& error) {
    qWarning("tessil::ChartWidget: %s", error.what());
  }
  picture_.setDevicePixelRatio(scale);
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(QPoint(0, 0), picture_);
}

}  // namespace tessil
