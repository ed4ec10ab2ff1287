#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>

namespace tessmo {

// A half dial whose needle sweeps from 0 at the left to 100 at the right,
// with the value as a percentage text.
class NeedleGauge : public QWidget {
  Q_OBJECT

 public:
  explicit NeedleGauge(QWidget* parent = nullptr);

  std::int32_t Progress() const;
  // A value equal to the current one or outside 0..100 is ignored; any other
  // is stored and painted before this returns.
  void SetProgress(std::int32_t value);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The dial without needle and text, drawn again only when the size or the
  // colours change: the sweep repaints the gauge at every new value.
  const QImage& Face();
  // The whole gauge at the current value, drawn once for each value over the
  // same dial and font.
  const QImage& AtValue();

  std::int32_t progress_ = 0;
  QImage face_;
  qint64 face_palette_ = 0;
  QString font_key_;
  std::map<std::int32_t, QImage> drawn_;
};

}  // namespace tessmo
