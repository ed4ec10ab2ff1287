/*
 * Decodes a WebP held in memory into a picture. DecodeWebp first has the demuxer check the
 * container and give the canvas size and flags, then sizes the picture from them. An animation
 * goes through libwebp's animation decoder and is copied from its canvas, while a still is decoded
 * straight into the picture's rows. The colour profile is fetched last from the same demuxer,
 * which refers to the caller's bytes without copying them, so these must stay in place throughout.
 */
#include "formats/detail/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "formats/format_error.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

// Lets unique_ptr hand the object back to libwebp also when a raised error leaves the function.
struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimationDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

[[noreturn]] void RaiseStatus(VP8StatusCode status, const std::string& name) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: RaiseOutOfMemory();
    case VP8_STATUS_NOT_ENOUGH_DATA: RaiseDecodeFault(name, DecodeFault::kEndsEarly);
    case VP8_STATUS_UNSUPPORTED_FEATURE: RaiseUnsupportedKind(name, "この種類の WebP");
    default: break;
  }
  // Reached by the statuses without a case above, such as a bitstream error.
  RaiseDecodeFault(name, DecodeFault::kDamaged);
}

std::vector<std::uint8_t> ProfileOf(const WebPDemuxer* demux) {
  std::vector<std::uint8_t> profile;
  if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) == 0) return profile;
  WebPChunkIterator chunk{};
  // Chunks are numbered from 1. The iterator points into the file's bytes, so the profile is
  // copied out.
  if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) profile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  WebPDemuxReleaseChunkIterator(&chunk);
  return profile;
}

// The first frame as the animation shows it: drawn on its canvas, which is
// transparent where the frame does not reach.
void DecodeFirstFrame(const WebPData& data, DecodedPicture& picture, const std::string& name) {
  WebPAnimDecoderOptions options{};
  if (!WebPAnimDecoderOptionsInit(&options)) RaiseOutOfMemory();
  // Straight alpha, not the premultiplied variant, and 4 bytes a pixel as in the RGBA picture made
  // for animations.
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const std::unique_ptr<WebPAnimDecoder, AnimationDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) RaiseDecodeFault(name, DecodeFault::kDamaged);
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) RaiseDecodeFault(name, DecodeFault::kDamaged);
  // The canvas belongs to the decoder and goes with it, hence the copy. A single memcpy needs the
  // picture's rows to follow one another without padding, 4 bytes a pixel like the canvas: 10 by 5
  // pixels are 40 * 5 = 200 bytes.
  std::memcpy(picture.Row(0), canvas, picture.RowBytes() * static_cast<std::size_t>(picture.Height()));
}

void DecodeStill(PictureBytes bytes, DecodedPicture& picture, const std::string& name) {
  WebPDecoderConfig config{};
  if (!WebPInitDecoderConfig(&config)) RaiseOutOfMemory();
  config.output.colorspace = HasAlpha(picture.Layout()) ? MODE_RGBA : MODE_RGB;
  // libwebp writes into the picture's own rows, and WebPFreeDecBuffer then leaves that memory
  // alone. Colorspace, stride and size must therefore agree with the picture.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = picture.Row(0);
  config.output.u.RGBA.stride = static_cast<int>(picture.RowBytes());
  config.output.u.RGBA.size = picture.RowBytes() * static_cast<std::size_t>(picture.Height());
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  // Comes before the status check, because RaiseStatus does not return.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) RaiseStatus(status, name);
}

}  // namespace

bool IsWebp(PictureBytes bytes) {
  // Bytes 4 to 7 hold the RIFF size and are not compared. The length test comes first, as the last
  // comparison reads up to byte 11.
  return bytes.size() >= 12 && StartsWith(bytes, "RIFF") && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

DecodedPicture DecodeWebp(PictureBytes bytes, const std::string& name) {
  const WebPData data{bytes.data(), bytes.size()};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  // The partial form tells a file that stops early from a broken one; the plain WebPDemux returns
  // null for both.
  const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&data, &state));
  // No demuxer at all counts as a bad header, whatever the state says.
  if (!demux || state == WEBP_DEMUX_PARSE_ERROR) RaiseDecodeFault(name, DecodeFault::kBadHeader);
  if (state != WEBP_DEMUX_DONE) RaiseDecodeFault(name, DecodeFault::kEndsEarly);

  const auto width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  const auto height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
  const bool animated = (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
  WebPBitstreamFeatures features{};
  if (!animated) {
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK) RaiseStatus(status, name);
  }
  // An animation gets alpha without asking, as its frame may leave parts of the canvas
  // transparent. `features` is filled in for stills only.
  const bool alpha = animated || features.has_alpha != 0;
  DecodedPicture picture(width, height, alpha ? ChannelLayout::kRgba : ChannelLayout::kRgb, 8);
  if (animated) {
    DecodeFirstFrame(data, picture, name);
  } else {
    DecodeStill(bytes, picture, name);
  }
  picture.SetIccProfile(ProfileOf(demux.get()));
  return picture;
}

}  // namespace tessmo
