/*
 * Decodes a PNG held in memory through libpng. DecodePng creates libpng's structures, lets
 * ReadInfo parse the header and choose the transforms, sizes the picture from the transformed
 * format, and has ReadRows decode straight into the picture's own rows. PngState is shared with
 * the callbacks: it holds the input, the read position and the reason for a failure. A libpng
 * error jumps back into whichever of ReadInfo and ReadRows is running, and RaiseFailure turns the
 * recorded reason into an exception.
 */
#include "formats/detail/png_decoder.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <vector>

#include "formats/format_error.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::size_t kMessageBytes = 256;

// Everything libpng's callbacks touch: plain data, since an error leaves
// them by longjmp, past any destructor.
struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PictureBytes bytes;
  std::size_t at = 0;
  bool ended_early = false;
  char message[kMessageBytes] = {};
};

void ReadBytes(png_structp png, png_bytep into, png_size_t count) {
  auto& state = *static_cast<PngState*>(png_get_io_ptr(png));
  // `at` never passes the size, so the subtraction cannot wrap. With 100 bytes and `at` 90, a
  // request for 12 is refused because 10 are left. The flag is set first because png_error does
  // not return.
  if (count > state.bytes.size() - state.at) {
    state.ended_early = true;
    png_error(png, "the file ends early");
  }
  std::memcpy(into, state.bytes.data() + state.at, count);
  state.at += count;
}

void Fail(png_structp png, png_const_charp message) {
  auto& state = *static_cast<PngState*>(png_get_error_ptr(png));
  // Copies at most 255 characters; the zeroed array supplies the terminator for a longer message.
  std::strncpy(state.message, message, kMessageBytes - 1);
  png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

// Reads the header and sets the transforms; false when libpng fails.
bool ReadInfo(PngState& state) {
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_set_read_fn(state.png, &state, ReadBytes);
  png_read_info(state.png, state.info);
  const png_byte colour = png_get_color_type(state.png, state.info);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(state.png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(state.png, state.info) < 8) png_set_expand_gray_1_2_4_to_8(state.png);
  if (png_get_valid(state.png, state.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(state.png);
  // PNG stores 16-bit samples big-endian, so a little-endian machine needs the bytes swapped to
  // read them as integers.
  if (png_get_bit_depth(state.png, state.info) == 16 && std::endian::native == std::endian::little) png_set_swap(state.png);
  // Lets png_read_image merge the passes of an interlaced file; it must be set before the info is
  // updated.
  png_set_interlace_handling(state.png);
  // From here on the getters describe the transformed rows, which DecodePng relies on for its
  // allocation: a palette picture with tRNS now reports 4 channels of 8 bits.
  png_read_update_info(state.png, state.info);
  return true;
}

bool ReadRows(PngState& state, png_bytepp rows) {
  // A fresh jump target is needed because ReadInfo has returned, and jumping into a finished call
  // is undefined.
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_read_image(state.png, rows);
  return true;
}

// libpng says why in its own words; the user is told which of three it was.
[[noreturn]] void RaiseFailure(const PngState& state, const std::string& name) {
  // Tested before the text, since ReadBytes' own message matches none of the searches below and
  // would end up as kDamaged.
  if (state.ended_early) RaiseDecodeFault(name, DecodeFault::kEndsEarly);
  const std::string message = state.message;
  if (message.find("memory") != std::string::npos) RaiseOutOfMemory();
  if (message.find("IHDR") != std::string::npos || message.find("Image width") != std::string::npos ||
      message.find("Image height") != std::string::npos) {
    RaiseDecodeFault(name, DecodeFault::kBadHeader);
  }
  // Too few rows in a stream that ended: the picture's data stops early.
  if (message.find("Not enough image data") != std::string::npos) RaiseDecodeFault(name, DecodeFault::kEndsEarly);
  RaiseDecodeFault(name, DecodeFault::kDamaged);
}

struct PngGuard {
  PngState& state;
  // Holds the state by reference, so an info structure created after the guard is destroyed too; a
  // null one is accepted.
  ~PngGuard() { png_destroy_read_struct(&state.png, &state.info, nullptr); }
};

}  // namespace

bool IsPng(PictureBytes bytes) { return StartsWith(bytes, kSignature); }

DecodedPicture DecodePng(PictureBytes bytes, const std::string& name) {
  PngState state;
  state.bytes = bytes;
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, Fail, Ignore);
  if (state.png == nullptr) RaiseOutOfMemory();
  const PngGuard guard{state};
  state.info = png_create_info_struct(state.png);
  if (state.info == nullptr) RaiseOutOfMemory();
  if (!ReadInfo(state)) RaiseFailure(state, name);

  const auto width = static_cast<int>(png_get_image_width(state.png, state.info));
  const auto height = static_cast<int>(png_get_image_height(state.png, state.info));
  // Refused here, from the header, before a row is allocated.
  DecodedPicture picture(width, height, LayoutOfChannels(png_get_channels(state.png, state.info)),
                         png_get_bit_depth(state.png, state.info) == 16 ? 16 : 8);
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  // libpng writes through these pointers, so the picture must stay in place until ReadRows
  // returns.
  for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = picture.Row(y);
  if (!ReadRows(state, rows.data())) RaiseFailure(state, name);

  png_charp profile_name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_bytes = 0;
  // Yields 0 when the file has no profile. The bytes belong to libpng and last until `guard`
  // destroys its structures.
  if (png_get_iCCP(state.png, state.info, &profile_name, &compression, &profile, &profile_bytes) != 0 && profile_bytes > 0) {
    picture.SetIccProfile({profile, profile + profile_bytes});
  }
  return picture;
}

}  // namespace tessmo
