/*
 * Sends tiles and decoded pictures to the writer for their format, into a sink or a named file.
 * BMP goes straight to the 24-bit writer, which takes its pixels from a surface. The other formats
 * are first turned into sample rows, encoded whole in memory and only then written, so an encoder
 * that fails leaves the sink or file untouched.
 */
#include "formats/write_tile.h"

#include <new>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "fileout/replace_file.h"
#include "formats/decoded_colours.h"
#include "formats/detail/jpeg_encoder.h"
#include "formats/detail/png_encoder.h"
#include "formats/detail/sample_rows.h"
#include "formats/detail/tiff_encoder.h"
#include "formats/detail/webp_encoder.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

// Used by JPEG alone; the other encoders called here take no quality.
constexpr int kJpegQuality = 95;

// Every format but BMP through an encoder of this library.
std::vector<std::uint8_t> Encode(TileFormat format, const SampleRows& rows, std::span<const std::uint8_t> profile, int threads) {
  try {
    switch (format) {
      // Only the PNG encoder is given the thread count.
      case TileFormat::Png: return EncodePng(rows, profile, threads);
      case TileFormat::Tiff: return EncodeTiff(rows, profile);
      case TileFormat::Webp: return EncodeWebp(rows, profile);
      case TileFormat::Jpeg: return EncodeJpeg(rows, profile, kJpegQuality);
      case TileFormat::Bmp: break;
    }
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  // Reached only for Bmp, which the callers below handle before they call Encode; an empty result
  // would otherwise be written as an empty file.
  return {};
}

void Put(ByteSink& sink, const std::vector<std::uint8_t>& bytes) { sink.Write(bytes.data(), bytes.size()); }

// Encoded before the file is touched, so the new file's size is known and it is written in one go.
void PutFile(const std::string& file_name, const std::vector<std::uint8_t>& bytes,
             ReplaceSync sync = ReplaceSync::kBeforeRename) {
  // The size announced is that of the same vector the callback writes, so the two cannot differ.
  ReplaceFile(file_name, bytes.size(), [&bytes](ByteSink& sink) { Put(sink, bytes); }, sync);
}

}  // namespace

void WriteTile(ByteSink& sink, TileFormat format, const TileImage& tile) {
  if (format == TileFormat::Bmp) {
    WriteBmp24(sink, tile.colors.Width(), tile.colors.Height(), tile.colors);
    return;
  }
  Put(sink, Encode(format, TileRows(tile.colors, tile.alpha), tile.icc_profile, tile.threads));
}

void WriteTileFile(const std::string& file_name, TileFormat format, const TileImage& tile) {
  if (format == TileFormat::Bmp) {
    WriteBmp24(file_name, tile.colors.Width(), tile.colors.Height(), tile.colors);
    return;
  }
  // No sync argument is passed, so PutFile's default, kBeforeRename, applies to tiles.
  PutFile(file_name, Encode(format, TileRows(tile.colors, tile.alpha), tile.icc_profile, tile.threads));
}

void WritePicture(ByteSink& sink, TileFormat format, const DecodedPicture& picture, int threads) {
  if (format == TileFormat::Bmp) {
    // Presents the decoded picture as the colour source WriteBmp24 reads; it refers to the
    // picture's size through its own Width and Height.
    const DecodedColours colours(picture);
    WriteBmp24(sink, colours.Width(), colours.Height(), colours);
    return;
  }
  Put(sink, Encode(format, PictureRows(picture), picture.IccProfile(), threads));
}

// Both branches pass `sync` on, so the caller's choice holds for BMP as for the encoded formats.
void WritePictureFile(const std::string& file_name, TileFormat format, const DecodedPicture& picture, int threads,
                      ReplaceSync sync) {
  if (format == TileFormat::Bmp) {
    const DecodedColours colours(picture);
    WriteBmp24(file_name, colours.Width(), colours.Height(), colours, sync);
    return;
  }
  PutFile(file_name, Encode(format, PictureRows(picture), picture.IccProfile(), threads), sync);
}

}  // namespace tessmo
