/*
 * Holds what a viewport shows as a zoom and the content point at its top-left corner, and keeps
 * both within limits. The setters store a new value and then pass through Clamp, which corrects
 * the origin one axis at a time. Sizes must be above zero, as they are divisors here.
 */
#include "view/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace tessmo {

namespace {

// One axis: centred when the content fits, its first pixel on a whole view
// pixel, else kept from showing past an edge.
double ClampAxis(double origin, double content, double viewport, double zoom) {
  const double shown = viewport / zoom;
  // Content 300 wide at zoom 2 in a viewport of 800 leaves 200 view pixels, so the origin is -50
  // and ToView(0) is 100.
  if (shown >= content) return -std::floor((viewport - content * zoom) / 2) / zoom;
  return std::clamp(origin, 0.0, content - shown);
}

}  // namespace

void ViewGeometry::SetContentSize(QSizeF size) {
  content_ = size;
  Clamp();
}

void ViewGeometry::SetViewportSize(QSizeF size) {
  viewport_ = size;
  Clamp();
}

void ViewGeometry::ZoomAbout(double zoom, QPointF view_point) {
  const QPointF anchor = ToContent(view_point);
  zoom_ = std::clamp(zoom, MinZoom(), kMaxZoom);
  // Solves ToView(anchor) == view_point for the origin under the zoom as limited, not as asked
  // for.
  origin_ = anchor - view_point / zoom_;
  Clamp();
}

void ViewGeometry::ZoomAboutCentre(double zoom) {
  ZoomAbout(zoom, QPointF(viewport_.width() / 2, viewport_.height() / 2));
}

double ViewGeometry::FitZoom() const {
  return std::min(viewport_.width() / content_.width(), viewport_.height() / content_.height());
}

double ViewGeometry::MinZoom() const { return std::min(kMinZoom, FitZoom()); }

void ViewGeometry::Fit() {
  zoom_ = std::min(FitZoom(), kMaxZoom);
  Clamp();
}

void ViewGeometry::PanBy(QPointF view_delta) { SetOrigin(origin_ - view_delta / zoom_); }

void ViewGeometry::SetOrigin(QPointF origin) {
  origin_ = origin;
  Clamp();
}

QRectF ViewGeometry::VisibleContent() const {
  return QRectF(origin_, viewport_ / zoom_).intersected(QRectF(QPointF(0, 0), content_));
}

void ViewGeometry::Clamp() {
  origin_.setX(ClampAxis(origin_.x(), content_.width(), viewport_.width(), zoom_));
  origin_.setY(ClampAxis(origin_.y(), content_.height(), viewport_.height(), zoom_));
}

}  // namespace tessmo
