/*
 * Packs a colour surface and an optional alpha surface into one RGBA buffer, then has libwebp
 * compress it losslessly into memory. The rows are gathered first, then the configuration and
 * picture are initialised, filled in and encoded. The finished bytes are copied out before
 * libwebp's own buffers are released.
 */
#include "formats/webp_encoder.h"

#include <webp/encode.h>

#include <string>
#include <vector>

#include "formats/format_error.h"

namespace tessmo {

namespace {

// Fast and still lossless: the method trades time for size only.
constexpr int kMethod = 1;

// Frees what libwebp allocated, however the encoding ends.
struct WebpBuffers {
  // Zeroed at once, so the destructor has nothing to free if WebPPictureInit fails.
  WebPPicture picture{};
  WebPMemoryWriter writer{};
  WebpBuffers() { WebPMemoryWriterInit(&writer); }
  ~WebpBuffers() {
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
  }
};

}  // namespace

std::vector<std::uint8_t> EncodeWebp(const PixelSurface& colors, const PixelSurface* alpha) {
  const int width = colors.Width();
  const int height = colors.Height();
  // Widened before multiplying: 32767 x 32767 x 4 is 4294705156, more than a 32-bit int holds.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::vector<TColor> c(static_cast<std::size_t>(width)), a(static_cast<std::size_t>(width), MakeColor(0, 0, 0xFF));
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    colors.ReadRow(0, y, width, c.data());
    // Without an alpha surface, `a` keeps its initial fill for every row.
    if (alpha != nullptr) alpha->ReadRow(0, y, width, a.data());
    for (int x = 0; x < width; ++x) {
      rgba[at++] = static_cast<std::uint8_t>(RedOf(c[x]));
      rgba[at++] = static_cast<std::uint8_t>(GreenOf(c[x]));
      rgba[at++] = static_cast<std::uint8_t>(BlueOf(c[x]));
      rgba[at++] = static_cast<std::uint8_t>(RedOf(a[x]));
    }
  }
  WebPConfig config;
  if (!WebPConfigInit(&config)) RaiseEncodeFailure("webp", "libwebp version");
  config.lossless = 1;
  // Without `exact`, libwebp may change the colour under fully transparent pixels.
  config.exact = 1;
  config.method = kMethod;
  WebpBuffers buffers;
  if (!WebPPictureInit(&buffers.picture)) RaiseEncodeFailure("webp", "libwebp version");
  // Set after the init, which resets the structure, and before the import, which would otherwise
  // convert the pixels to YUV and lose colour.
  buffers.picture.use_argb = 1;
  buffers.picture.width = width;
  buffers.picture.height = height;
  buffers.picture.writer = WebPMemoryWrite;
  buffers.picture.custom_ptr = &buffers.writer;
  if (!WebPPictureImportRGBA(&buffers.picture, rgba.data(), width * 4) || !WebPEncode(&config, &buffers.picture)) {
    RaiseEncodeFailure("webp", "error " + std::to_string(buffers.picture.error_code));
  }
  return {buffers.writer.mem, buffers.writer.mem + buffers.writer.size};
}

}  // namespace tessmo
