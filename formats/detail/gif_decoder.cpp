/*
 * Decodes a GIF's first frame by stepping through giflib's records up to the first image
 * descriptor, then writing its lines through a palette onto the canvas. giflib pulls its input
 * from a Source, which also remembers whether the bytes ran out, so RaiseFailure can tell a
 * truncated file from a damaged one. The graphics control extension comes before its frame, so
 * transparency is known when the canvas layout is chosen.
 */
#include "formats/detail/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/format_error.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

constexpr int kInterlacePasses = 4;
// An interlaced frame of 10 rows arrives as rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
constexpr int kInterlaceStart[kInterlacePasses] = {0, 4, 2, 1};
constexpr int kInterlaceStep[kInterlacePasses] = {8, 8, 4, 2};

struct Source {
  PictureBytes bytes;
  std::size_t at = 0;
  bool ended_early = false;
};

// giflib's read callback. A short count tells the library that the input failed. `at` never passes
// the end, so `left` cannot wrap.
int ReadBytes(GifFileType* gif, GifByteType* into, int count) {
  auto& source = *static_cast<Source*>(gif->UserData);
  const std::size_t left = source.bytes.size() - source.at;
  const std::size_t given = std::min(left, static_cast<std::size_t>(count));
  if (given < static_cast<std::size_t>(count)) source.ended_early = true;
  std::memcpy(into, source.bytes.data() + source.at, given);
  source.at += given;
  return static_cast<int>(given);
}

// Closes the file on every way out, including the exceptions raised halfway through the rows. The
// close's own error is dropped.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

[[noreturn]] void RaiseFailure(int error, const Source& source, const std::string& name) {
  if (error == D_GIF_ERR_NOT_ENOUGH_MEM) RaiseOutOfMemory();
  // Asked before the remaining codes, since running out of bytes can surface as some other error.
  if (source.ended_early || error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON) {
    RaiseDecodeFault(name, DecodeFault::kEndsEarly);
  }
  if (error == D_GIF_ERR_NO_SCRN_DSCR || error == D_GIF_ERR_NO_IMAG_DSCR) RaiseDecodeFault(name, DecodeFault::kBadHeader);
  RaiseDecodeFault(name, DecodeFault::kDamaged);
}

// The colours of the frame's indices; a file without any colour map gets
// the grey ramp, and an index past the map's end is black.
std::vector<GifColorType> PaletteOf(const GifFileType& gif) {
  // The frame's own map takes precedence over the screen's.
  const ColorMapObject* map = gif.Image.ColorMap != nullptr ? gif.Image.ColorMap : gif.SColorMap;
  // One entry for each value of a byte, so looking up an index needs no range check.
  std::vector<GifColorType> palette(256, GifColorType{0, 0, 0});
  if (map == nullptr) {
    for (int i = 0; i < 256; ++i) palette[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
    return palette;
  }
  std::copy(map->Colors, map->Colors + std::min(map->ColorCount, 256), palette.begin());
  return palette;
}

}  // namespace

bool IsGif(PictureBytes bytes) { return StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"); }

DecodedPicture DecodeGif(PictureBytes bytes, const std::string& name) {
  Source source{bytes};
  int error = 0;
  const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadBytes, &error));
  if (!gif) RaiseFailure(error, source, name);
  // The screen is the header's size: refused before any frame is read.
  CheckDecodableSize(gif->SWidth, gif->SHeight);

  // Holds the value of the last graphics control block that could be read before the frame.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) RaiseFailure(gif->Error, source, name);
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record == TERMINATE_RECORD_TYPE) RaiseDecodeFault(name, DecodeFault::kEndsEarly);  // no frame at all
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) RaiseFailure(gif->Error, source, name);
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control{};
      // giflib puts the block's length in its first byte and the data after it.
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
    }
    // The remaining sub-blocks have to be read, or the next record type would be taken from the
    // middle of this extension. giflib sets `block` to null at the end.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) RaiseFailure(gif->Error, source, name);
    }
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) RaiseFailure(gif->Error, source, name);

  const GifImageDesc& frame = gif->Image;
  // A screen side of 0 is replaced by the frame's far edge: Left 10 and Width 50 give 60.
  const int width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
  const int height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
  if (width <= 0 || height <= 0 || frame.Width <= 0 || frame.Height <= 0) RaiseDecodeFault(name, DecodeFault::kBadHeader);
  const bool covers = frame.Left == 0 && frame.Top == 0 && frame.Width >= width && frame.Height >= height;
  // Either reason needs the fourth channel: a transparent index, or canvas the frame does not
  // reach.
  const bool alpha = transparent != NO_TRANSPARENT_COLOR || !covers;
  DecodedPicture picture(width, height, alpha ? ChannelLayout::kRgba : ChannelLayout::kRgb, 8);
  // Outside the frame nothing is drawn.
  if (!covers) std::memset(picture.Row(0), 0, picture.RowBytes() * static_cast<std::size_t>(height));

  const std::vector<GifColorType> palette = PaletteOf(*gif);
  const int channels = picture.Channels();
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  const auto put_row = [&](int row) {
    if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) RaiseFailure(gif->Error, source, name);
    const int y = frame.Top + row;
    // Tested only after the line is decoded: giflib hands lines out in sequence, and skipping one
    // would shift all that follow.
    if (y >= height) return;
    std::uint8_t* out = picture.Row(y);
    // Clips to the canvas: with Left 6, Width 8 and a canvas 10 wide, x runs from 0 to 3.
    for (int x = std::max(0, -frame.Left); x < frame.Width && frame.Left + x < width; ++x) {
      const GifPixelType index = line[static_cast<std::size_t>(x)];
      std::uint8_t* pixel = out + static_cast<std::size_t>(frame.Left + x) * static_cast<std::size_t>(channels);
      const GifColorType& colour = palette[index];
      pixel[0] = colour.Red;
      pixel[1] = colour.Green;
      pixel[2] = colour.Blue;
      // Without a transparent colour the marker is -1, which no index equals, so the whole frame
      // is opaque.
      if (alpha) pixel[3] = index == transparent ? 0 : 0xFF;
    }
  };
  if (frame.Interlace) {
    for (int pass = 0; pass < kInterlacePasses; ++pass) {
      for (int row = kInterlaceStart[pass]; row < frame.Height; row += kInterlaceStep[pass]) put_row(row);
    }
  } else {
    for (int row = 0; row < frame.Height; ++row) put_row(row);
  }
  return picture;
}

}  // namespace tessmo
