/*
 * Shows a picture repeated in a grid that can be zoomed, dragged and scrolled. Zoom and origin
 * live in geometry_; most changes to it end in GeometryChanged(), which brings the scroll bars,
 * the painting and listeners in line, while scrolling goes the other way, from the bars to the
 * origin. While fitted_ is set, new content and resizes fit the view again; zooming, dragging or
 * scrolling clears it. Painting renders the visible part into frame_ and draws that on the
 * viewport.
 */
#include "view/tiled_view.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "view/detail/reduced_levels.h"
#include "view/detail/view_render.h"

namespace tessmo {

namespace {

constexpr double kKeyStep = 1.4142135623730951;  // two presses double the zoom
constexpr double kWheelNotchesPerDoubling = 4.0;
constexpr int kWheelNotch = 120;
const QColor kBackground(64, 64, 64);

}  // namespace

TiledView::TiledView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent() covers the whole viewport, so Qt need not clear it first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::OpenHandCursor);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  geometry_.SetViewportSize(viewport()->size());
}

TiledView::~TiledView() = default;

void TiledView::SetImage(const QImage& image, std::shared_ptr<const ReducedLevels> levels) {
  // Compared before image_ is replaced: a picture of the same size keeps the zoom and position.
  const bool same_size = !image_.isNull() && image.size() == image_.size();
  image_ = image;
  // The old levels go even if SetLevels() turns the new ones down.
  levels_.reset();
  if (!levels && static_cast<long long>(image.width()) * image.height() <= kLevelsAtOncePixels) {
    levels = ReducedLevels::Make(image);
  }
  SetLevels(std::move(levels));
  if (!same_size) fitted_ = true;
  ContentChanged();
}

void TiledView::SetLevels(std::shared_ptr<const ReducedLevels> levels) {
  // Levels made for a picture that has been replaced meanwhile no longer match its key and are
  // ignored.
  if (!levels || image_.isNull() || levels->Key() != image_.cacheKey()) return;
  levels_ = std::move(levels);
  viewport()->update();
}

void TiledView::SetRepeat(int repeat) {
  if (repeat == repeat_) return;
  // The point at the centre stays at the centre, scaled to the new content.
  const QSizeF before = geometry_.ContentSize();
  const QPointF centre = geometry_.ToContent(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
  repeat_ = repeat;
  ContentChanged();
  if (fitted_) return;
  const QSizeF after = geometry_.ContentSize();
  // With a picture 100 wide, going from 1 copy to 3 moves a centre at 50 to 150; a viewport 200
  // wide at zoom 2 then starts at 150 - 200 / 4 = 100.
  const QPointF moved(centre.x() * after.width() / before.width(), centre.y() * after.height() / before.height());
  geometry_.SetOrigin(moved - QPointF(viewport()->width(), viewport()->height()) / (2 * geometry_.Zoom()));
  GeometryChanged();
}

void TiledView::SetHalfOffset(bool on) {
  half_offset_ = on;
  viewport()->update();
}

void TiledView::ZoomAbout(double zoom, QPointF viewport_point) {
  fitted_ = false;
  geometry_.ZoomAbout(zoom, viewport_point);
  GeometryChanged();
}

void TiledView::ZoomIn() {
  fitted_ = false;
  geometry_.ZoomAboutCentre(Zoom() * kKeyStep);
  GeometryChanged();
}

void TiledView::ZoomOut() {
  fitted_ = false;
  geometry_.ZoomAboutCentre(Zoom() / kKeyStep);
  GeometryChanged();
}

void TiledView::Fit() {
  fitted_ = true;
  geometry_.Fit();
  GeometryChanged();
}

void TiledView::ActualSize() {
  fitted_ = false;
  geometry_.ZoomAboutCentre(1.0);
  GeometryChanged();
}

void TiledView::ContentChanged() {
  // Without a picture the content is still not empty, so SetRepeat() never divides by zero.
  const QSize picture = image_.isNull() ? QSize(1, 1) : image_.size();
  geometry_.SetContentSize(QSizeF(picture.width() * repeat_, picture.height() * repeat_));
  if (fitted_) geometry_.Fit();
  GeometryChanged();
}

void TiledView::GeometryChanged() {
  SyncScrollBars();
  viewport()->update();
  emit ZoomChanged(Zoom());
}

void TiledView::SyncScrollBars() {
  // Setting ranges and values below can call scrollContentsBy(), which would write rounded
  // positions back to the origin and clear fitted_.
  syncing_ = true;
  const double zoom = Zoom();
  const QSizeF content = geometry_.ContentSize() * zoom;
  const QSize shown = viewport()->size();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setRange(0, std::max(0, static_cast<int>(std::ceil(content.width())) - shown.width()));
  v->setRange(0, std::max(0, static_cast<int>(std::ceil(content.height())) - shown.height()));
  h->setPageStep(shown.width());
  v->setPageStep(shown.height());
  h->setValue(static_cast<int>(std::lround(std::max(0.0, geometry_.Origin().x() * zoom))));
  v->setValue(static_cast<int>(std::lround(std::max(0.0, geometry_.Origin().y() * zoom))));
  syncing_ = false;
}

void TiledView::scrollContentsBy(int, int) {
  if (syncing_) return;
  fitted_ = false;
  const double zoom = Zoom();
  QPointF origin = geometry_.Origin();
  // A bar without range says nothing about its axis, so that origin stays as it is.
  if (horizontalScrollBar()->maximum() > 0) origin.setX(horizontalScrollBar()->value() / zoom);
  if (verticalScrollBar()->maximum() > 0) origin.setY(verticalScrollBar()->value() / zoom);
  geometry_.SetOrigin(origin);
  viewport()->update();
}

void TiledView::paintEvent(QPaintEvent*) {
  // Drawn in device pixels, so that no scaling by the painter blurs or gaps it.
  const qreal ratio = viewport()->devicePixelRatioF();
  const QSize device = (QSizeF(viewport()->size()) * ratio).toSize();
  // size() counts device pixels whatever ratio the frame was last given, so the frame is reused
  // until the viewport's device size changes.
  if (frame_.size() != device) frame_ = QImage(device, QImage::Format_RGB32);
  const ViewMapping mapping{geometry_.Origin(), Zoom() * ratio, repeat_,
                            half_offset_ && !image_.isNull() ? HalfRoll(image_.size()) : QPoint()};
  RenderView(image_, levels_.get(), mapping, frame_, kBackground.rgb());
  // With the ratio set, the frame is drawn at the viewport's logical size, one frame pixel to one
  // device pixel.
  frame_.setDevicePixelRatio(ratio);
  QPainter painter(viewport());
  painter.drawImage(QPointF(0, 0), frame_);
}

bool TiledView::viewportEvent(QEvent* event) {
  // Scroll bars coming and going resize the viewport too, not only the widget.
  if (event->type() == QEvent::Resize) {
    geometry_.SetViewportSize(viewport()->size());
    if (fitted_) geometry_.Fit();
    GeometryChanged();
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void TiledView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / static_cast<double>(kWheelNotch);
  if (notches == 0) return;
  // Four notches up double the zoom and four down halve it; a delta of 60 is half a notch, a
  // factor of 2^(1/8).
  ZoomAbout(Zoom() * std::exp2(notches / kWheelNotchesPerDoubling), event->position());
  event->accept();
}

void TiledView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  drag_from_ = event->position().toPoint();
  viewport()->setCursor(Qt::ClosedHandCursor);
}

void TiledView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  fitted_ = false;
  geometry_.PanBy(at - drag_from_);
  // Moved along with the pointer, so each PanBy() gets only the step since the last event.
  drag_from_ = at;
  GeometryChanged();
}

void TiledView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  viewport()->setCursor(Qt::OpenHandCursor);
}

}  // namespace tessmo
