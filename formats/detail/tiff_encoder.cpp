/*
 * Writes rows of samples as a TIFF into a byte vector. The handle points libtiff's output at
 * `out`, the tags describe the picture, and the rows then pass one at a time through a single
 * buffer. Tags go in before the first scanline, because libtiff lays out its strips from them.
 * `out` is a whole file only after Close(), which writes the directory, and each checked failure
 * ends in RaiseTiffFailure.
 */
#include "formats/detail/tiff_encoder.h"

#include <new>

#include "formats/detail/tiff_handle.h"
#include "formats/format_error.h"

namespace tessmo {

namespace {

// Differences of neighbours deflate better than the samples themselves, and
// every TIFF reader undoes them.
constexpr std::uint16_t kPredictor = PREDICTOR_HORIZONTAL;

[[noreturn]] void RaiseTiffFailure(const TiffHandle& handle) {
  // An empty text counts as want of memory, since a failed growth of `out` leaves a flag and no
  // message of its own. "emory" matches both "Memory" and "memory".
  if (handle.Error().empty() || handle.Error().find("emory") != std::string::npos) throw std::bad_alloc();
  RaiseEncodeFailure("tiff", handle.Error());
}

}  // namespace

std::vector<std::uint8_t> EncodeTiff(const SampleRows& rows, std::span<const std::uint8_t> icc_profile) {
  std::vector<std::uint8_t> out;
  TiffHandle handle = TiffHandle::ForWriting(out);
  TIFF* tiff = handle.Get();
  if (tiff == nullptr) RaiseTiffFailure(handle);
  const ChannelLayout layout = rows.Layout();
  const bool grey = layout == ChannelLayout::kGrey || layout == ChannelLayout::kGreyAlpha;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(rows.Width()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rows.Height()));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(rows.Depth()));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(ChannelCount(layout)));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // libtiff knows this tag only once an LZW or similar codec is chosen, so it must follow the
  // compression tag.
  TIFFSetField(tiff, TIFFTAG_PREDICTOR, kPredictor);
  if (HasAlpha(layout)) {
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    // The count 1 is checked against the samples per pixel, which must therefore be set already.
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  // 0 leaves the choice to libtiff, which derives it from the bytes of a scanline; width, depth
  // and samples must be set by now.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  if (!icc_profile.empty()) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc_profile.size()), icc_profile.data());

  std::vector<std::uint8_t> row(rows.RowBytes());
  for (int y = 0; y < rows.Height(); ++y) {
    rows.ReadRow(y, row.data());
    // The predictor may take its differences inside this buffer, so its content is spent after the
    // call and each row is read afresh.
    if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0) RaiseTiffFailure(handle);
  }
  // Closed here and not left to the destructor, which would drop a failure in the last strip or
  // the directory.
  if (!handle.Close()) RaiseTiffFailure(handle);
  return out;
}

}  // namespace tessmo
