#include "formats/detail/jpeg_decoder.h"

// jpeglib.h wants size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h: which messages exist depends on its configuration.
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/detail/exif_orientation.h"
#include "formats/detail/upright.h"
#include "formats/format_error.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

constexpr std::string_view kSignature{"\xFF\xD8\xFF", 3};
constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
constexpr unsigned kLongestMarker = 0xFFFF;

// What libjpeg's callbacks record: plain data, since an error leaves them
// by longjmp, past any destructor.
struct JpegState {
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  int error_code = 0;
  bool ended_early = false;
  bool damaged = false;
  JOCTET* profile = nullptr;  // malloc'd by libjpeg
  unsigned int profile_bytes = 0;
};

JpegState& StateOf(j_common_ptr info) { return *reinterpret_cast<JpegState*>(info->err); }

void Fail(j_common_ptr info) {
  StateOf(info).error_code = info->err->msg_code;
  std::longjmp(StateOf(info).jump, 1);
}

// Warnings (level -1) that mean pixels were made up refuse the picture;
// trace messages (levels 0 and up) and the other warnings are dropped.
void Note(j_common_ptr info, int level) {
  if (level >= 0) return;
  JpegState& state = StateOf(info);
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF: state.ended_early = true; break;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION: state.damaged = true; break;
    default: break;
  }
}

void Silent(j_common_ptr) {}

bool ReadHeader(jpeg_decompress_struct& info, JpegState& state, PictureBytes bytes) {
  if (setjmp(state.jump)) return false;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 1, kLongestMarker);
  jpeg_save_markers(&info, JPEG_APP0 + 2, kLongestMarker);
  jpeg_read_header(&info, TRUE);
  // The saved markers last only until the decompression finishes.
  jpeg_read_icc_profile(&info, &state.profile, &state.profile_bytes);
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE: info.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: info.out_color_space = JCS_CMYK; break;
    default: info.out_color_space = JCS_RGB; break;
  }
  return true;
}

// A progressive file is read whole here, into buffers the size of the picture.
bool Start(jpeg_decompress_struct& info, JpegState& state) {
  if (setjmp(state.jump)) return false;
  jpeg_start_decompress(&info);
  return true;
}

// Reads every row into `rows` (CMYK rows are four bytes a pixel, so `cmyk`
// holds one at a time), then the rest of the file up to its end marker.
bool ReadRows(jpeg_decompress_struct& info, JpegState& state, DecodedPicture& picture, JSAMPLE* cmyk) {
  if (setjmp(state.jump)) return false;
  while (info.output_scanline < info.output_height) {
    const auto y = static_cast<int>(info.output_scanline);
    JSAMPROW row = cmyk != nullptr ? cmyk : picture.Row(y);
    jpeg_read_scanlines(&info, &row, 1);
    if (cmyk == nullptr) continue;
    // Adobe's CMYK is stored inverted: each ink is 255 - its amount.
    std::uint8_t* out = picture.Row(y);
    const JSAMPLE* ink = cmyk;
    for (JDIMENSION x = 0; x < info.output_width; ++x, ink += 4) {
      for (int c = 0; c < 3; ++c) *out++ = static_cast<std::uint8_t>((ink[c] * ink[3] + 127) / 255);
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

Orientation OrientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    const PictureBytes data(marker->data, marker->data_length);
    if (marker->marker == JPEG_APP0 + 1 && StartsWith(data, kExifPrefix)) return ExifOrientation(data.subspan(kExifPrefix.size()));
  }
  return Orientation::kUpright;
}

[[noreturn]] void RaiseFailure(const JpegState& state, const std::string& name) {
  if (state.ended_early || state.error_code == JERR_INPUT_EOF) RaiseDecodeFault(name, DecodeFault::kEndsEarly);
  switch (state.error_code) {
    case JERR_OUT_OF_MEMORY: RaiseOutOfMemory();
    case JERR_BAD_PRECISION: RaiseUnsupportedKind(name, "8 ビット以外の JPEG");
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL: RaiseUnsupportedKind(name, "この方式の JPEG");
    case JERR_EMPTY_IMAGE:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW: RaiseDecodeFault(name, DecodeFault::kBadHeader);
    default: break;
  }
  RaiseDecodeFault(name, DecodeFault::kDamaged);
}

struct JpegGuard {
  jpeg_decompress_struct& info;
  JpegState& state;
  ~JpegGuard() {
    jpeg_destroy_decompress(&info);
    std::free(state.profile);
  }
};

}  // namespace

bool IsJpeg(PictureBytes bytes) { return StartsWith(bytes, kSignature); }

DecodedPicture DecodeJpeg(PictureBytes bytes, const std::string& name) {
  JpegState state;
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&state.errors);
  state.errors.error_exit = Fail;
  state.errors.emit_message = Note;
  state.errors.output_message = Silent;
  jpeg_create_decompress(&info);
  const JpegGuard guard{info, state};
  if (!ReadHeader(info, state, bytes)) RaiseFailure(state, name);
  CheckDecodableSize(info.image_width, info.image_height);
  const Orientation orientation = OrientationOf(info);
  if (!Start(info, state)) RaiseFailure(state, name);

  const bool cmyk = info.out_color_space == JCS_CMYK;
  const bool grey = info.out_color_space == JCS_GRAYSCALE;
  DecodedPicture picture(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                         grey ? ChannelLayout::kGrey : ChannelLayout::kRgb, 8);
  std::vector<JSAMPLE> cmyk_row(cmyk ? 4 * static_cast<std::size_t>(info.output_width) : 0);
  if (!ReadRows(info, state, picture, cmyk ? cmyk_row.data() : nullptr) || state.ended_early || state.damaged) {
    RaiseFailure(state, name);
  }

  if (state.profile != nullptr) picture.SetIccProfile({state.profile, state.profile + state.profile_bytes});
  TurnUpright(picture, orientation);
  return picture;
}

}  // namespace tessmo
