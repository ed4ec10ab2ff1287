/*
 * Compresses picture rows into a JPEG in memory through libjpeg-turbo. EncodeJpeg installs the
 * error callbacks, describes the input in `info` and allocates the row buffers; Compress then
 * makes the library calls in the order libjpeg demands, fetching and writing one 8-bit row at a
 * time. An error during those calls runs Fail, which records the message and jumps back into
 * Compress; that returns false, and EncodeJpeg turns the record into an exception.
 */
#include "formats/detail/jpeg_encoder.h"

// jpeglib.h wants size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h: which messages exist depends on its configuration.
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <new>

#include "formats/format_error.h"

namespace tessmo {

namespace {

// What libjpeg's callbacks record: plain data, since an error leaves them by
// longjmp, past any destructor.
struct JpegState {
  // Must stay the first member: Fail casts libjpeg's pointer to this field back to the whole
  // JpegState.
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

void Fail(j_common_ptr info) {
  auto& state = *reinterpret_cast<JpegState*>(info->err);
  info->err->format_message(info, state.message);
  std::longjmp(state.jump, 1);
}

void Silent(j_common_ptr, int) {}

struct Output {
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
};

bool Compress(jpeg_compress_struct& info, JpegState& state, const SampleRows& rows, std::span<const std::uint8_t> profile,
              int quality, Output& output, std::vector<std::uint8_t>& scratch, std::uint8_t* row) {
  // Fail's longjmp lands here with a nonzero value. The row buffers belong to the caller, so the
  // jump passes over no vector's destructor.
  if (setjmp(state.jump)) return false;
  jpeg_mem_dest(&info, &output.bytes, &output.size);
  jpeg_set_defaults(&info);
  // Has to follow jpeg_set_defaults, which would reset the quantization tables. TRUE caps their
  // entries at 255, as baseline JPEG requires.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // libjpeg takes extra markers only between the start of compression and the first scanline.
  if (!profile.empty()) jpeg_write_icc_profile(&info, profile.data(), static_cast<unsigned int>(profile.size()));
  const ChannelLayout layout = info.in_color_space == JCS_GRAYSCALE ? ChannelLayout::kGrey : ChannelLayout::kRgb;
  while (info.next_scanline < info.image_height) {
    ReadRow8(rows, static_cast<int>(info.next_scanline), layout, scratch, row);
    JSAMPROW rows_given = row;
    jpeg_write_scanlines(&info, &rows_given, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

struct Guard {
  jpeg_compress_struct& info;
  Output& output;
  ~Guard() {
    jpeg_destroy_compress(&info);
    std::free(output.bytes);
  }
};

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const SampleRows& rows, std::span<const std::uint8_t> icc_profile, int quality) {
  JpegState state;
  jpeg_compress_struct info{};
  info.err = jpeg_std_error(&state.errors);
  state.errors.error_exit = Fail;
  state.errors.emit_message = Silent;
  jpeg_create_compress(&info);
  Output output;
  const Guard guard{info, output};
  const bool grey = rows.Layout() == ChannelLayout::kGrey || rows.Layout() == ChannelLayout::kGreyAlpha;
  info.image_width = static_cast<JDIMENSION>(rows.Width());
  info.image_height = static_cast<JDIMENSION>(rows.Height());
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  std::vector<std::uint8_t> scratch(rows.RowBytes());
  // One packed row without alpha: 100 RGBA pixels need 300 bytes here, since Compress asks for
  // kRgb.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rows.Width()) * static_cast<std::size_t>(info.input_components));
  if (!Compress(info, state, rows, icc_profile, quality, output, scratch, row.data())) {
    if (state.errors.msg_code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
    RaiseEncodeFailure("jpeg", state.message);
  }
  // The vector copies the bytes before `guard` frees libjpeg's buffer.
  return {output.bytes, output.bytes + output.size};
}

}  // namespace tessmo
