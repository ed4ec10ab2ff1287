/*
 * Encodes rows of samples as a lossless WebP in memory. EncodeWebp gathers all rows as 8-bit RGBA,
 * imports them into libwebp's own picture and encodes that into a memory writer. Without a profile
 * the writer's bytes are the file; with one, WithProfile wraps them in a container through
 * libwebpmux. Memory failures become std::bad_alloc and other refusals go to RaiseEncodeFailure.
 */
#include "formats/detail/webp_encoder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "formats/format_error.h"

namespace tessmo {

namespace {

// Fast and still lossless: the method trades time for size only.
constexpr int kMethod = 1;

// Frees what libwebp allocated, however the encoding ends.
struct WebpBuffers {
  // Zeroed first, so that the destructor can free it even when WebPPictureInit fails. The picture
  // will point at `writer` beside it, so the object must stay where it is.
  WebPPicture picture{};
  WebPMemoryWriter writer{};
  WebpBuffers() { WebPMemoryWriterInit(&writer); }
  ~WebpBuffers() {
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
  }
};

struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

[[noreturn]] void RaiseWebpFailure(WebPEncodingError error) {
  // libwebp has one code for its working memory and another for the growing bitstream. Other codes
  // go into the message as numbers: a side over 16383 pixels gives 5, the bad dimension.
  if (error == VP8_ENC_ERROR_OUT_OF_MEMORY || error == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) throw std::bad_alloc();
  RaiseEncodeFailure("webp", "libwebp error " + std::to_string(error));
}

// The image chunk and the profile in one extended file.
std::vector<std::uint8_t> WithProfile(const WebPMemoryWriter& image, std::span<const std::uint8_t> profile) {
  const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
  if (!mux) throw std::bad_alloc();
  const WebPData bitstream{image.mem, image.size};
  const WebPData chunk{profile.data(), profile.size()};
  WebPData assembled{};
  // The 0 means no copy: the image and the profile must stay alive until the file is assembled.
  // Each later step runs only if the one before succeeded, so `error` holds the first failure.
  WebPMuxError error = WebPMuxSetImage(mux.get(), &bitstream, 0);
  if (error == WEBP_MUX_OK) error = WebPMuxSetChunk(mux.get(), "ICCP", &chunk, 0);
  if (error == WEBP_MUX_OK) error = WebPMuxAssemble(mux.get(), &assembled);
  if (error == WEBP_MUX_MEMORY_ERROR) throw std::bad_alloc();
  if (error != WEBP_MUX_OK) RaiseEncodeFailure("webp", "libwebpmux error " + std::to_string(error));
  // The assembled bytes are libwebp's own allocation, so they are copied and then cleared.
  std::vector<std::uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeWebp(const SampleRows& rows, std::span<const std::uint8_t> icc_profile) {
  const int width = rows.Width();
  const int height = rows.Height();
  // Widened before multiplying, so that large pictures do not overflow int. For 100 by 50 pixels a
  // row is 400 bytes, the buffer 20000, and row 3 starts at 1200.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> rgba(row_bytes * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> scratch;
  for (int y = 0; y < height; ++y) ReadRow8(rows, y, ChannelLayout::kRgba, scratch, rgba.data() + row_bytes * static_cast<std::size_t>(y));
  WebPConfig config;
  if (!WebPConfigInit(&config)) RaiseEncodeFailure("webp", "libwebp version");
  config.lossless = 1;
  // Without this libwebp may change the colours under fully transparent pixels, even in lossless
  // mode.
  config.exact = 1;
  config.method = kMethod;
  WebpBuffers buffers;
  if (!WebPPictureInit(&buffers.picture)) RaiseEncodeFailure("webp", "libwebp version");
  // Must be set before the import, which would otherwise convert the pixels to YUV and lose
  // colour.
  buffers.picture.use_argb = 1;
  buffers.picture.width = width;
  buffers.picture.height = height;
  buffers.picture.writer = WebPMemoryWrite;
  buffers.picture.custom_ptr = &buffers.writer;
  // Importing allocates the encoder's own copy; only memory can fail it.
  if (!WebPPictureImportRGBA(&buffers.picture, rgba.data(), static_cast<int>(row_bytes))) throw std::bad_alloc();
  // Swapping with an empty vector gives the memory back before the encoding; clear() would keep
  // the capacity.
  std::vector<std::uint8_t>().swap(rgba);
  if (!WebPEncode(&config, &buffers.picture)) RaiseWebpFailure(buffers.picture.error_code);
  if (!icc_profile.empty()) return WithProfile(buffers.writer, icc_profile);
  // Copied into the result before `buffers` frees the writer's memory.
  return {buffers.writer.mem, buffers.writer.mem + buffers.writer.size};
}

}  // namespace tessmo
