#include "view/picture_files.h"

#include <optional>

#include <QFileInfo>
#include <QRegularExpression>

#include "formats/alpha_plane.h"
#include "formats/read_picture.h"
#include "formats/write_tile.h"
#include "picture/bitmap_surface.h"

namespace tessmo {

QImage LoadPictureFile(const QString& fileName) { return ReadPicture(fileName.toStdString()); }

void SaveTileFile(const QImage& tile, const QString& fileName) {
  const std::string name = fileName.toStdString();
  // Raises for an extension no writer takes before anything is written.
  const TileFormat format = TileFormatOfName(name);
  QImage colors = tile;
  const BitmapSurface surface(colors);
  std::optional<StripSurface> alpha;
  if (tile.hasAlphaChannel()) alpha.emplace(AlphaInRed(tile));
  WriteTileFile(name, format, TileImage{surface, alpha ? &*alpha : nullptr});
}

QStringList OpenFilters() {
  return {QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff *.webp *.tga *.ppm *.pgm *.pbm *.ico *.wmf)"),
          QStringLiteral("All files (*)")};
}

QStringList SaveFilters() {
  return {QStringLiteral("BMP (*.bmp)"), QStringLiteral("PNG (*.png)"), QStringLiteral("TIFF (*.tif *.tiff)"),
          QStringLiteral("WebP (*.webp)"), QStringLiteral("JPEG (*.jpg *.jpeg)")};
}

QString WithFilterExtension(const QString& fileName, const QString& filter) {
  if (!QFileInfo(fileName).suffix().isEmpty()) return fileName;
  static const QRegularExpression firstPattern(QStringLiteral(R"(\*\.(\w+))"));
  const QRegularExpressionMatch match = firstPattern.match(filter);
  return match.hasMatch() ? fileName + u'.' + match.captured(1) : fileName;
}

}  // namespace tessmo
