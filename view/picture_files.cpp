#include "view/picture_files.h"

#include <optional>

#include <QFileInfo>
#include <QRegularExpression>

#include "fileout/file_error.h"
#include "formats/alpha_plane.h"
#include "formats/read_picture.h"
#include "formats/write_tile.h"
#include "picture/bitmap_surface.h"

namespace tessmo {

namespace {

// The viewer names a file's own cause (a folder, a device, no permission), as
// tessmo-tile does, where the window has one message for all of them.
template <typename Work>
auto SayingWhy(const Work& work) {
  try {
    return work();
  } catch (const EFileError& error) {
    throw Exception(error.Specific());
  }
}

}  // namespace

QImage LoadPictureFile(const QString& file_name) {
  return SayingWhy([&] { return ReadPicture(file_name.toStdString()); });
}

void SaveTileFile(const QImage& tile, const QString& file_name) {
  const std::string name = file_name.toStdString();
  // Raises for an extension no writer takes before anything is written.
  const TileFormat format = TileFormatOfName(name);
  QImage colors = tile;
  const BitmapSurface surface(colors);
  std::optional<StripSurface> alpha;
  if (tile.hasAlphaChannel()) alpha.emplace(AlphaInRed(tile));
  SayingWhy([&] { WriteTileFile(name, format, TileImage{surface, alpha ? &*alpha : nullptr}); });
}

QStringList OpenFilters() {
  return {QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff *.webp *.tga *.psd *.ppm *.pgm *.pbm *.ico *.wmf)"),
          QStringLiteral("All files (*)")};
}

QStringList SaveFilters() {
  return {QStringLiteral("BMP (*.bmp)"), QStringLiteral("PNG (*.png)"), QStringLiteral("TIFF (*.tif *.tiff)"),
          QStringLiteral("WebP (*.webp)"), QStringLiteral("JPEG (*.jpg *.jpeg)")};
}

QString WithFilterExtension(const QString& file_name, const QString& filter) {
  if (!QFileInfo(file_name).suffix().isEmpty()) return file_name;
  static const QRegularExpression first_pattern(QStringLiteral(R"(\*\.(\w+))"));
  const QRegularExpressionMatch match = first_pattern.match(filter);
  return match.hasMatch() ? file_name + u'.' + match.captured(1) : file_name;
}

}  // namespace tessmo
