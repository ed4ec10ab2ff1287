#include "formats/write_tile.h"

#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "bmpfile/bmp_writer.h"
#include "fileout/replace_file.h"
#include "formats/format_error.h"
#include "formats/png_encoder.h"
#include "formats/webp_encoder.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

constexpr int kJpegQuality = 95;

bool KeepsAlpha(TileFormat format) { return format != TileFormat::Jpeg && format != TileFormat::Bmp; }

QImage ToImage(const TileImage& tile, bool with_alpha) {
  const int width = tile.colors.Width();
  const int height = tile.colors.Height();
  QImage image(width, height, with_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) RaiseOutOfMemory();
  std::vector<TColor> colors(static_cast<std::size_t>(width));
  std::vector<TColor> alpha(with_alpha ? static_cast<std::size_t>(width) : 0);
  for (int y = 0; y < height; ++y) {
    tile.colors.ReadRow(0, y, width, colors.data());
    if (with_alpha) tile.alpha->ReadRow(0, y, width, alpha.data());
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const TColor c = colors[static_cast<std::size_t>(x)];
      const int a = with_alpha ? RedOf(alpha[static_cast<std::size_t>(x)]) : 0xFF;
      line[x] = qRgba(RedOf(c), GreenOf(c), BlueOf(c), a);
    }
  }
  return image;
}

QByteArray Encode(const QImage& image, TileFormat format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, TileFormatWord(format));
  switch (format) {
    case TileFormat::Jpeg: writer.setQuality(kJpegQuality); break;
    case TileFormat::Tiff: writer.setCompression(1); break;  // LZW
    default: break;
  }
  if (!writer.write(image)) RaiseEncodeFailure(TileFormatWord(format), writer.errorString().toStdString());
  return bytes;
}

// PNG by our own encoder, which runs on all threads, WebP through libwebp
// itself, which keeps every colour; TIFF and JPEG by Qt's writers.
std::vector<std::uint8_t> EncodeTile(TileFormat format, const TileImage& tile) {
  if (format == TileFormat::Png) return EncodePng(tile.colors, tile.alpha, tile.threads);
  if (format == TileFormat::Webp) return EncodeWebp(tile.colors, tile.alpha);
  const QByteArray bytes = Encode(ToImage(tile, tile.alpha != nullptr && KeepsAlpha(format)), format);
  return {bytes.begin(), bytes.end()};
}

void Put(ByteSink& sink, const std::vector<std::uint8_t>& bytes) { sink.Write(bytes.data(), bytes.size()); }

}  // namespace

void WriteTile(ByteSink& sink, TileFormat format, const TileImage& tile) {
  if (format == TileFormat::Bmp) {
    WriteBmp24(sink, tile.colors.Width(), tile.colors.Height(), tile.colors);
    return;
  }
  Put(sink, EncodeTile(format, tile));
}

void WriteTileFile(const std::string& file_name, TileFormat format, const TileImage& tile) {
  if (format == TileFormat::Bmp) {
    WriteBmp24(file_name, tile.colors.Width(), tile.colors.Height(), tile.colors);
    return;
  }
  // Encoded before the file is touched, so the new file is written in one go.
  const std::vector<std::uint8_t> bytes = EncodeTile(format, tile);
  ReplaceFile(file_name, bytes.size(), [&bytes](ByteSink& sink) { Put(sink, bytes); });
}

}  // namespace tessmo
