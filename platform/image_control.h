#pragma once

#include <cstdint>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/image_canvas.h"
#include "picture/picture.h"

namespace tessmo {

// A picture on a window. Created with an owner that destroys it; without a
// parent it is not shown. On a parent it lies above the image controls, gauges
// and labels made before it, below the windowed controls (see MarkWindowed).
class ImageControl : public QWidget {
  Q_OBJECT

 public:
  // The size of a control nobody has sized yet.
  static constexpr int kDefaultSize = 105;

  explicit ImageControl(QObject* owner);

  // Puts the control on `parent` (hidden until shown), above its older siblings.
  void SetParent(QWidget* parent);

  // Size the control to each new picture, keeping the top-left corner.
  void SetAutoSize(bool auto_size);
  // Show the picture centred in the control instead of at its top-left corner.
  void SetCenter(bool center);
  // Show the picture `columns` x `rows` times over: the control's canvas is then
  // one cell, the control's size divided by the repeat, and a copy into any
  // cell lands in that one bitmap.
  void SetRepeat(int columns, int rows);

  std::int16_t Width() const { return static_cast<std::int16_t>(width()); }
  std::int16_t Height() const { return static_cast<std::int16_t>(height()); }

  const Picture& CurrentPicture() const { return picture_; }
  void SetPicture(Picture picture);
  // Takes `bitmap` as the picture, as SetPicture does, but asks for no
  // repaint: what of it shows is told through the canvas (ImageCanvas::MarkWritten).
  void AdoptBitmap(QImage bitmap);
  // Back to no picture, without a repaint.
  void DropPicture();
  // Loads through the picture loader; on failure the previous picture stays.
  void LoadFromFile(const std::string& file_name);

  ImageCanvas& Canvas() { return canvas_; }

  // Repaints at once, without the event loop, what waits to be repainted on
  // the window, including what was written on the canvas since the last Update.
  void Update();

  // What the canvas works on. The bitmap of the canvas, made white of the
  // cell size when there is no picture.
  QImage& CellBitmap();
  // The control's size divided by the repeat.
  QSize CellSize() const;
  // `target` in any cell of the repeat, moved into the one cell.
  PixelRect IntoCell(const PixelRect& target) const;
  // Repaints `area` of the cell bitmap wherever the control shows it, or marks
  // it to be repainted.
  void RepaintCellArea(const QRect& area, Repaint when);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPoint PictureOrigin() const;
  // Opaque to the repaints while the picture covers the whole control.
  void FitOpaque();
  // The part of the control its parents leave on the window, in its own coordinates.
  QRect OnWindow() const;
  // `area` of the cell bitmap as the control shows it, every repeat included.
  QRegion ShownArea(const QRect& area) const;

  Picture picture_;
  ImageCanvas canvas_;
  bool auto_size_ = false;
  bool center_ = false;
  int repeat_columns_ = 1;
  int repeat_rows_ = 1;
};

// Marks a control that must stay above every image control (a button, an edit).
void MarkWindowed(QWidget* control);

}  // namespace tessmo
