#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

#include "view/view_geometry.h"

namespace tessmo {

// One picture shown repeated N x N, zoomed and panned; every copy is painted
// from the same image.
class TiledView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TiledView(QWidget* parent = nullptr);

  // A picture of the size already shown keeps the zoom and position; any
  // other is fitted to the window.
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }
  void SetRepeat(int repeat);
  int Repeat() const { return repeat_; }
  void SetHalfOffset(bool on);
  bool HalfOffset() const { return half_offset_; }

  double Zoom() const { return geometry_.Zoom(); }
  const ViewGeometry& Geometry() const { return geometry_; }
  void ZoomAbout(double zoom, QPointF viewport_point);
  void ZoomIn();
  void ZoomOut();
  void Fit();
  void ActualSize();

  QSize sizeHint() const override { return {800, 600}; }

 signals:
  void ZoomChanged(double zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void ContentChanged();
  void GeometryChanged();
  void SyncScrollBars();

  QImage image_;
  int repeat_ = 3;
  bool half_offset_ = false;
  bool fitted_ = true;
  bool syncing_ = false;
  ViewGeometry geometry_;
  QPoint drag_from_;
  bool dragging_ = false;
};

}  // namespace tessmo
