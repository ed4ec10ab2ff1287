#pragma once

#include <cstdint>

namespace tessmo {
class ImageControl;
}

// The preview shows the picture this many times across and down.
inline constexpr int kPreviewRepeat = 3;

// Copies (0, 0, width, height) of `source` into each of the nine cells of
// `preview`, column of cells by column of cells.
void FillPreview(tessmo::ImageControl& preview, tessmo::ImageControl& source, std::int16_t width, std::int16_t height);
