/*
 * Recognises TIFF data and decodes its first picture by the first of three routes that takes it.
 * DecodeTiff opens a handle, gathers the tags into a TiffLayout, checks the size and then chooses:
 * ReadSampleForSample copies strips or tiles directly and corrects inverted grey and premultiplied
 * colour, ReadThroughRgba lets libtiff convert, and Qt's reader gets what is left. The layout ties
 * the steps together: it sizes the picture, picks its channels and steers the copying. The handle
 * must stay open through all of this, up to the ICC profile at the end.
 */
#include "formats/detail/tiff_decoder.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

#include "formats/detail/exif_orientation.h"
#include "formats/detail/qt_decoder.h"
#include "formats/detail/tiff_handle.h"
#include "formats/detail/upright.h"
#include "formats/format_error.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

// What the tags say of the first picture, as far as reading it needs.
struct TiffLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samples = 1;  // a pixel's, extra samples among them
  std::uint16_t bits = 1;
  std::uint16_t sample_format = SAMPLEFORMAT_UINT;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  bool separate = false;  // one plane a sample
  int colours = 1;        // 1 grey, 3 RGB
  int alpha_sample = -1;  // which sample is alpha, -1 for none
  bool associated = false;
};

// False sends the file on to ReadThroughRgba. At 8 or 16 bits a sample is a whole std::uint8_t or
// std::uint16_t, the units PlacePiece copies, and a pixel with fewer samples than colours would
// make it read past the pixel.
bool ReadsSampleForSample(const TiffLayout& layout) {
  const bool known_photometric = layout.photometric == PHOTOMETRIC_MINISBLACK ||
                                 layout.photometric == PHOTOMETRIC_MINISWHITE || layout.photometric == PHOTOMETRIC_RGB;
  return known_photometric && (layout.bits == 8 || layout.bits == 16) && layout.samples >= layout.colours &&
         (layout.sample_format == SAMPLEFORMAT_UINT || layout.sample_format == SAMPLEFORMAT_VOID);
}

// TIFFGetField leaves its argument alone when a tag is absent, so a missing width or height stays
// 0 and DecodeTiff refuses the file. The Defaulted calls supply libtiff's default instead.
TiffLayout LayoutOf(TIFF* tiff) {
  TiffLayout layout;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.sample_format);
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  // With one sample a pixel the two arrangements are the same, so the plain path is taken.
  layout.separate = planar == PLANARCONFIG_SEPARATE && layout.samples > 1;
  // No photometric tag: three samples or more are taken for RGB, fewer for grey with black at 0.
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric)) {
    layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  // Palette, CMYK and the like get 1 here too, but ReadsSampleForSample turns them away before any
  // copying relies on it.
  layout.colours = layout.photometric == PHOTOMETRIC_RGB ? 3 : 1;
  std::uint16_t extra_count = 0;
  std::uint16_t* extra_types = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types)) {
    for (int i = 0; i < extra_count; ++i) {
      if (extra_types[i] == EXTRASAMPLE_ASSOCALPHA || extra_types[i] == EXTRASAMPLE_UNASSALPHA) {
        // Extra samples follow the colours. In an RGB file whose extras are one unspecified and
        // then one unassociated alpha, i is 1 and the alpha is sample 3 + 1 = 4. The first alpha
        // found wins.
        layout.alpha_sample = layout.colours + i;
        layout.associated = extra_types[i] == EXTRASAMPLE_ASSOCALPHA;
        break;
      }
    }
  } else if (layout.photometric == PHOTOMETRIC_RGB && layout.samples == 4) {
    // libtiff's reading of an RGB file with a fourth sample and no tag saying what it is.
    layout.alpha_sample = 3;
    layout.associated = true;
  }
  if (layout.alpha_sample >= layout.samples) layout.alpha_sample = -1;
  return layout;
}

ChannelLayout ChannelsOf(const TiffLayout& layout) {
  return WithAlpha(LayoutOfChannels(layout.colours), layout.alpha_sample >= 0);
}

// Sorts libtiff's message text into the faults callers know. Memory is tested first, and the words
// are cut short so that either capital or small first letters match; text that fits no group
// counts as damage.
[[noreturn]] void RaiseFailure(const std::string& error, const std::string& name) {
  const auto says = [&error](const char* words) { return error.find(words) != std::string::npos; };
  if (says("emory") || says("alloc")) RaiseOutOfMemory();
  if (says("Read error") || says("Seek error") || says("Cannot read") || says("Can not read") || says("Not enough data") ||
      says("past end") || says("end of file")) {
    RaiseDecodeFault(name, DecodeFault::kEndsEarly);
  }
  RaiseDecodeFault(name, DecodeFault::kDamaged);
}

// A piece of the picture as libtiff stores it: a strip or a tile, of every
// sample or (planes apart) of one.
struct Piece {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::size_t row_samples = 0;  // from one of its rows to the next
  int plane = -1;               // the one sample it holds, -1 for all
};

// Copies `piece`'s samples into `picture`: picture channel c takes the
// piece's sample wanted[c].
template <typename Sample>
void PlacePiece(const Piece& piece, const std::uint8_t* bytes, const TiffLayout& layout, const std::vector<int>& wanted,
                DecodedPicture& picture) {
  const auto* samples = reinterpret_cast<const Sample*>(bytes);
  const int channels = picture.Channels();
  // Samples between one pixel and the next: a piece of a single plane holds nothing else, while an
  // interleaved one steps over the whole pixel, unwanted extras included.
  const std::size_t stride = piece.plane >= 0 ? 1 : layout.samples;
  for (int row = 0; row < piece.height; ++row) {
    auto* out = reinterpret_cast<Sample*>(picture.Row(piece.y + row)) + static_cast<std::size_t>(piece.x) * static_cast<std::size_t>(channels);
    const Sample* in = samples + static_cast<std::size_t>(row) * piece.row_samples;
    for (int c = 0; c < channels; ++c) {
      // A separate plane fills just the channel that asked for it; the other channels are filled
      // when their own planes come round.
      if (piece.plane >= 0 && wanted[static_cast<std::size_t>(c)] != piece.plane) continue;
      const std::size_t from = piece.plane >= 0 ? 0 : static_cast<std::size_t>(wanted[static_cast<std::size_t>(c)]);
      for (int x = 0; x < piece.width; ++x) out[static_cast<std::size_t>(x * channels + c)] = in[from + static_cast<std::size_t>(x) * stride];
    }
  }
}

// Reads every strip or tile of the planes `wanted` names into `picture`.
void ReadPieces(const TiffHandle& handle, const TiffLayout& layout, DecodedPicture& picture, const std::string& name) {
  TIFF* tiff = handle.Get();
  // Indexed by picture channel. RGB with its alpha in sample 4 gives {0, 1, 2, 4}, so sample 3 is
  // never copied.
  std::vector<int> wanted;
  for (int c = 0; c < layout.colours; ++c) wanted.push_back(c);
  if (layout.alpha_sample >= 0) wanted.push_back(layout.alpha_sample);
  const bool tiled = TIFFIsTiled(tiff) != 0;
  std::uint32_t piece_width = layout.width, piece_height = layout.height;
  if (tiled) {
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &piece_width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &piece_height);
  } else {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &piece_height);
    // A file without the rows-per-strip tag gets libtiff's huge default, which becomes one strip
    // of the full height. The clamp needs a height of at least 1, which DecodeTiff has checked.
    piece_height = std::clamp<std::uint32_t>(piece_height, 1, layout.height);
  }
  // Either one at 0 would keep the loops below from advancing.
  if (piece_width == 0 || piece_height == 0) RaiseDecodeFault(name, DecodeFault::kBadHeader);
  const tmsize_t piece_bytes = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
  if (piece_bytes <= 0) RaiseFailure(handle.Error(), name);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(piece_bytes));
  const std::size_t sample_bytes = layout.bits / 8;

  // Strips of every sample, in the picture's order: decoded in place.
  const bool in_place = !tiled && !layout.separate && static_cast<int>(wanted.size()) == layout.samples &&
                        (layout.alpha_sample < 0 || layout.alpha_sample == layout.samples - 1);
  if (in_place) {
    const std::size_t row_bytes = picture.RowBytes();
    for (std::uint32_t y = 0; y < layout.height; y += piece_height) {
      // The last strip may be short: 100 rows in strips of 64 are read as 64 and 36. Asking for
      // the full strip there would write past the picture's last row.
      const auto rows = std::min(piece_height, layout.height - y);
      const auto needed = static_cast<tmsize_t>(rows * row_bytes);
      const tmsize_t got = TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, y, 0), picture.Row(static_cast<int>(y)), needed);
      if (got < 0) RaiseFailure(handle.Error(), name);
      if (got < needed) RaiseDecodeFault(name, DecodeFault::kEndsEarly);
    }
    return;
  }
  // A plane of -1 stands for interleaved samples and gives a single pass; separate planes take one
  // pass for each wanted sample.
  std::vector<int> planes = layout.separate ? wanted : std::vector<int>{-1};
  for (int plane : planes) {
    const auto tsample = static_cast<std::uint16_t>(std::max(plane, 0));
    for (std::uint32_t y = 0; y < layout.height; y += piece_height) {
      for (std::uint32_t x = 0; x < layout.width; x += piece_width) {
        // Width and height are clipped to the picture, but the row step stays that of the full
        // piece. With 64-pixel tiles on a picture 100 wide, the second tile copies 36 pixels a row
        // and still steps 64 pixels through the buffer.
        Piece piece{static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::min(piece_width, layout.width - x)),
                    static_cast<int>(std::min(piece_height, layout.height - y)),
                    static_cast<std::size_t>(piece_width) * (plane >= 0 ? 1 : layout.samples), plane};
        // A tile decodes whole, edge tiles too; a strip's last rows may be missing.
        const tmsize_t needed = tiled ? piece_bytes
                                      : static_cast<tmsize_t>(static_cast<std::size_t>(piece.height) * piece.row_samples * sample_bytes);
        const tmsize_t got = tiled ? TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x, y, 0, tsample), buffer.data(), piece_bytes)
                                   : TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, y, tsample), buffer.data(), piece_bytes);
        if (got < 0) RaiseFailure(handle.Error(), name);
        if (got < needed) RaiseDecodeFault(name, DecodeFault::kEndsEarly);
        if (layout.bits == 16) {
          PlacePiece<std::uint16_t>(piece, buffer.data(), layout, wanted, picture);
        } else {
          PlacePiece<std::uint8_t>(piece, buffer.data(), layout, wanted, picture);
        }
      }
    }
  }
}

// Steps by whole pixels and changes the first channel alone, so an alpha after the grey is left as
// it is. At 8 bits 0 becomes 255 and 200 becomes 55.
template <typename Sample>
void InvertGrey(DecodedPicture& picture, Sample largest) {
  for (int y = 0; y < picture.Height(); ++y) {
    auto* row = reinterpret_cast<Sample*>(picture.Row(y));
    for (std::size_t i = 0; i < picture.RowSamples(); i += static_cast<std::size_t>(picture.Channels())) {
      row[i] = static_cast<Sample>(largest - row[i]);
    }
  }
}

// Associated alpha divided out once: c = round(c x largest / a), clamped, 0
// where a is 0. `divide(c, a)` gives that value.
template <typename Sample, typename Divide>
void UnpremultiplyBy(DecodedPicture& picture, Divide divide) {
  // The last channel is read as the alpha and the ones before it as colours, so the picture must
  // carry its alpha last.
  const int channels = picture.Channels();
  for (int y = 0; y < picture.Height(); ++y) {
    auto* pixel = reinterpret_cast<Sample*>(picture.Row(y));
    for (int x = 0; x < picture.Width(); ++x, pixel += channels) {
      const Sample a = pixel[channels - 1];
      for (int c = 0; c < channels - 1; ++c) pixel[c] = divide(pixel[c], a);
    }
  }
}

// With largest 255, c = 100 and a = 200 give (51000 + 200) / 400 = 128, the tie 127.5 rounded up.
// A colour above its alpha, such as 200 over 100, works out at 510 and is held to 255. The 64-bit
// largest keeps the 16-bit products from overflowing.
template <typename Sample>
Sample Unassociated(Sample c, Sample a, std::uint64_t largest) {
  if (a == 0) return 0;
  // round(c x largest / a) is floor((2 c largest + a) / 2a): a tie rounds up.
  return static_cast<Sample>(std::min<std::uint64_t>((2 * c * largest + a) / (2 * std::uint64_t{a}), largest));
}

void Unpremultiply8(DecodedPicture& picture) {
  // Every (colour, alpha) pair of 8 bits, worked once.
  std::vector<std::uint8_t> table(256 * 256);
  // Laid out by alpha, then colour; the lookup below must use the same a * 256 + c.
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(a * 256 + c)] = Unassociated<std::uint8_t>(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a), 0xFF);
  UnpremultiplyBy<std::uint8_t>(picture, [&table](std::uint8_t c, std::uint8_t a) { return table[static_cast<std::size_t>(a) * 256 + c]; });
}

// Worked pixel by pixel, as a table of 16-bit pairs would need 2^32 entries.
void Unpremultiply16(DecodedPicture& picture) {
  UnpremultiplyBy<std::uint16_t>(picture, [](std::uint16_t c, std::uint16_t a) { return Unassociated<std::uint16_t>(c, a, 0xFFFF); });
}

DecodedPicture ReadSampleForSample(const TiffHandle& handle, const TiffLayout& layout, const std::string& name) {
  DecodedPicture picture(static_cast<int>(layout.width), static_cast<int>(layout.height), ChannelsOf(layout), layout.bits);
  ReadPieces(handle, layout, picture, name);
  const bool sixteen = layout.bits == 16;
  // Stored with white at 0, whereas the picture keeps black at 0.
  if (layout.photometric == PHOTOMETRIC_MINISWHITE) {
    if (sixteen) {
      InvertGrey<std::uint16_t>(picture, 0xFFFF);
    } else {
      InvertGrey<std::uint8_t>(picture, 0xFF);
    }
  }
  if (layout.associated) {
    if (sixteen) {
      Unpremultiply16(picture);
    } else {
      Unpremultiply8(picture);
    }
  }
  return picture;
}

// libtiff's RGBA reader, for every other kind it takes: 8-bit RGBA with
// associated alpha, as stored (no flip asked for; TurnUpright follows).
std::optional<DecodedPicture> ReadThroughRgba(const TiffHandle& handle, const TiffLayout& layout, const std::string& name) {
  TIFF* tiff = handle.Get();
  char message[1024] = {};
  // A refusal here is no error: the empty result lets DecodeTiff try Qt's reader.
  if (!TIFFRGBAImageOK(tiff, message)) return std::nullopt;
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageBegin(&image, tiff, 1, message)) RaiseFailure(handle.Error().empty() ? message : handle.Error(), name);
  // Ends the libtiff image on every way out, including when a raise below leaves the function.
  struct End {
    TIFFRGBAImage& image;
    ~End() { TIFFRGBAImageEnd(&image); }
  } end{image};
  // Asking for the orientation the file already has stops libtiff from flipping rows; otherwise it
  // would deliver the bottom row first, and DecodeTiff's turn would come on top of that.
  image.req_orientation = image.orientation;
  DecodedPicture picture(static_cast<int>(layout.width), static_cast<int>(layout.height), ChannelLayout::kRgba, 8);
  // libtiff fills the raster as one unbroken block, so this relies on the picture's rows lying end
  // to end.
  auto* raster = reinterpret_cast<std::uint32_t*>(picture.Row(0));
  if (!TIFFRGBAImageGet(&image, raster, layout.width, layout.height)) RaiseFailure(handle.Error(), name);
  // Each pixel is a word of red in its low byte to alpha in its high one:
  // on a little-endian host already the bytes red, green, blue, alpha.
  if constexpr (std::endian::native == std::endian::big) {
    const std::size_t pixels = static_cast<std::size_t>(layout.width) * layout.height;
    for (std::size_t i = 0; i < pixels; ++i) raster[i] = __builtin_bswap32(raster[i]);
  }
  // Without alpha in the file the fourth channel carries nothing. With it, libtiff hands back
  // colours already multiplied by alpha, even where the file stores them unmultiplied, so they are
  // divided out.
  if (image.alpha == 0) {
    picture.DropAlpha();
  } else {
    Unpremultiply8(picture);
  }
  return picture;
}

}  // namespace

// Both byte orders, little-endian II and big-endian MM, of classic TIFF (42, an asterisk) and
// BigTIFF (43, a plus). The lengths are spelled out because a zero byte inside the literal would
// otherwise end it.
bool IsTiff(PictureBytes bytes) {
  return StartsWith(bytes, {"II*\0", 4}) || StartsWith(bytes, {"MM\0*", 4}) || StartsWith(bytes, {"II+\0", 4}) ||
         StartsWith(bytes, {"MM\0+", 4});
}

DecodedPicture DecodeTiff(PictureBytes bytes, const std::string& name) {
  const TiffHandle handle = TiffHandle::ForReading(bytes);
  if (handle.Get() == nullptr) RaiseFailure(handle.Error(), name);
  const TiffLayout layout = LayoutOf(handle.Get());
  if (layout.width == 0 || layout.height == 0) RaiseDecodeFault(name, DecodeFault::kBadHeader);
  // Refused from the tags, before a strip is read.
  CheckDecodableSize(layout.width, layout.height);

  std::optional<DecodedPicture> picture;
  // A failure inside this route raises and does not fall through to the next; the later routes are
  // for kinds this one does not take.
  if (ReadsSampleForSample(layout)) picture.emplace(ReadSampleForSample(handle, layout, name));
  if (!picture) picture = ReadThroughRgba(handle, layout, name);
  if (picture) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(handle.Get(), TIFFTAG_ORIENTATION, &orientation);
    TurnUpright(*picture, OrientationOfTag(orientation));
  } else {
    // Qt's reader turns it by the tag itself.
    constexpr const char* kKind = "この種類の TIFF";
    // Given a kind, a read that Qt starts and fails is reported as unsupported, the same answer as
    // the line below gives when Qt does not recognise the data.
    picture = DecodeWithQtReader(bytes, name, "tiff", kKind);
    if (!picture) RaiseUnsupportedKind(name, kKind);
  }

  std::uint32_t profile_bytes = 0;
  const std::uint8_t* profile = nullptr;
  // The profile's bytes belong to libtiff and last only as long as the handle. This runs whichever
  // route made the picture, Qt's included.
  if (TIFFGetField(handle.Get(), TIFFTAG_ICCPROFILE, &profile_bytes, &profile) && profile_bytes > 0) {
    picture->SetIccProfile({profile, profile + profile_bytes});
  }
  // The optional's content is an lvalue, so without the move the return would not move the pixels
  // out.
  return std::move(*picture);
}

}  // namespace tessmo
