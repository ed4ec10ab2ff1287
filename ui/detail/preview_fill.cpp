/*
 * Repeats one picture over the preview by copying it to offsets that are whole multiples of its
 * size.
 */
#include "ui/detail/preview_fill.h"

#include "platform/image_control.h"

void FillPreview(tessmo::ImageControl& preview, tessmo::ImageControl& source, std::int16_t width, std::int16_t height) {
  const tessmo::PixelRect whole{0, 0, width, height};
  for (int i = 0; i < kPreviewRepeat; ++i) {
    for (int j = 0; j < kPreviewRepeat; ++j) {
      // For a 100 x 50 picture, i = 2 and j = 1 give the cell from (200, 50) to (300, 100).
      const tessmo::PixelRect cell{i * width, j * height, i * width + width, j * height + height};
      preview.Canvas().CopyRect(cell, source.Canvas(), whole);
    }
  }
}
