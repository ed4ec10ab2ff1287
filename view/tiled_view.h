#pragma once

#include <memory>

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

#include "view/view_geometry.h"

namespace tessmo {

class ReducedLevels;

// One picture shown repeated N x N, zoomed and panned, painted as one
// periodic picture (see RenderView) from the one image and its reduced
// levels.
class TiledView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Pictures up to this many pixels get their levels at once, here; larger
  // ones from whoever makes them (SetLevels), meanwhile shown without.
  static constexpr long long kLevelsAtOncePixels = 1LL << 20;

  explicit TiledView(QWidget* parent = nullptr);
  ~TiledView() override;

  // A picture of the size already shown keeps the zoom and position; any
  // other is fitted to the window.
  void SetImage(const QImage& image, std::shared_ptr<const ReducedLevels> levels = nullptr);
  const QImage& Image() const { return image_; }
  // The levels of the picture shown (others are ignored).
  void SetLevels(std::shared_ptr<const ReducedLevels> levels);
  bool HasLevels() const { return static_cast<bool>(levels_); }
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
  std::shared_ptr<const ReducedLevels> levels_;
  QImage frame_;  // what the last paint drew, in device pixels
  int repeat_ = 3;
  bool half_offset_ = false;
  bool fitted_ = true;
  bool syncing_ = false;
  ViewGeometry geometry_;
  QPoint drag_from_;
  bool dragging_ = false;
};

}  // namespace tessmo
