#include "controls/needle_gauge.h"

#include <QPainter>
#include <QPolygon>

#include "controls/typefaces.h"

namespace tessmo {
namespace {

constexpr std::int32_t kMinProgress = 0;
constexpr std::int32_t kMaxProgress = 100;
constexpr QSize kDefaultSize{73, 25};
// Room left between the dial and the edge of the control.
constexpr qreal kMargin = 2.5;
// The needle in units of the dial's radius (100), pointing straight up from
// the pivot, so one rotation places it for any value.
constexpr qreal kNeedleUnits = 100.0;
const QPolygon kNeedle{{QPoint(7, 8), QPoint(-7, 8), QPoint(0, -94)}};

// The dial is the upper half of an ellipse filling the control, so its
// pivot sits at the middle of the bottom edge.
struct Dial {
  QPointF pivot;
  qreal radius_x;
  qreal radius_y;
};

Dial DialOf(QSize size) {
  return {QPointF(size.width() / 2.0, size.height() - 2 * kMargin), size.width() / 2.0 - kMargin,
          size.height() - 3 * kMargin};
}

}  // namespace

NeedleGauge::NeedleGauge(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

std::int32_t NeedleGauge::Progress() const { return progress_; }

void NeedleGauge::SetProgress(std::int32_t value) {
  if (value == progress_ || value < kMinProgress || value > kMaxProgress) return;
  progress_ = value;
  // The sweep never returns to the event loop, so update() would show nothing.
  repaint();
}

QSize NeedleGauge::sizeHint() const { return kDefaultSize; }

const QImage& NeedleGauge::Face() {
  if (face_.size() == size() && face_palette_ == palette().cacheKey()) return face_;
  face_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  face_palette_ = palette().cacheKey();
  drawn_.clear();
  QPainter painter(&face_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().button());
  const Dial dial = DialOf(size());
  painter.setPen(palette().color(QPalette::Shadow));
  painter.setBrush(palette().dark());
  painter.drawPie(QRectF(dial.pivot.x() - dial.radius_x, dial.pivot.y() - dial.radius_y, 2 * dial.radius_x,
                         2 * dial.radius_y),
                  0, 180 * 16);
  return face_;
}

void NeedleGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, AtValue());
}

const QImage& NeedleGauge::AtValue() {
  const QImage& face = Face();
  if (font_key_ != font().key()) {
    drawn_.clear();
    font_key_ = font().key();
  }
  QImage& drawn = drawn_[progress_];
  if (!drawn.isNull()) return drawn;
  drawn = face.copy();
  QPainter painter(&drawn);
  painter.setRenderHint(QPainter::Antialiasing);

  const Dial dial = DialOf(size());
  painter.save();
  painter.translate(dial.pivot);
  painter.scale(dial.radius_x / kNeedleUnits, dial.radius_y / kNeedleUnits);
  painter.rotate(-90.0 + 180.0 * (progress_ - kMinProgress) / (kMaxProgress - kMinProgress));
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().windowText());
  painter.drawConvexPolygon(kNeedle);
  painter.restore();

  QFont text_font = font();
  text_font.setFamily(QString::fromUtf8(kGaugeFaceName));
  text_font.setPixelSize(kFontPixelSize);
  painter.setFont(text_font);
  painter.setPen(Qt::white);
  painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(progress_));
  return drawn;
}

}  // namespace tessmo
