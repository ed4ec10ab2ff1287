#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tessmo {

// Where the repeated picture lies in a viewport: a zoom and the content point
// shown at the viewport's top-left corner. Content smaller than the viewport
// is centred, its edges on whole pixels; larger content never leaves a gap
// at an edge.
class ViewGeometry {
 public:
  // The zoom can go down to this, or further where fitting the content needs it.
  static constexpr double kMinZoom = 1.0 / 16;
  static constexpr double kMaxZoom = 32.0;

  void SetContentSize(QSizeF size);
  void SetViewportSize(QSizeF size);
  QSizeF ContentSize() const { return content_; }

  double Zoom() const { return zoom_; }
  QPointF Origin() const { return origin_; }

  // The zoom that shows the whole content, and the smallest zoom allowed:
  // kMinZoom, or the fitting zoom where that is smaller.
  double FitZoom() const;
  double MinZoom() const;

  // The zoom limited to MinZoom()..kMaxZoom; the content point under
  // `view_point` stays there unless an edge must be kept.
  void ZoomAbout(double zoom, QPointF view_point);
  void ZoomAboutCentre(double zoom);
  // FitZoom() (at most kMaxZoom), centred.
  void Fit();
  void PanBy(QPointF view_delta);
  void SetOrigin(QPointF origin);

  QPointF ToContent(QPointF view_point) const { return origin_ + view_point / zoom_; }
  QPointF ToView(QPointF content_point) const { return (content_point - origin_) * zoom_; }
  // The part of the content the viewport shows, in content coordinates.
  QRectF VisibleContent() const;

 private:
  void Clamp();

  QSizeF content_{1, 1};
  QSizeF viewport_{1, 1};
  double zoom_ = 1.0;
  QPointF origin_;
};

}  // namespace tessmo
