#include "view/picture_files.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "bmpfile/bmp_writer.h"
#include "picture/bitmap_surface.h"
#include "picture/picture_loader.h"

namespace tessmo {

QImage LoadPictureFile(const QString& fileName) {
  Picture picture = LoadPicture(fileName.toStdString());
  return picture.Bitmap();
}

void SaveTileFile(const QImage& tile, const QString& fileName) {
  QImage pixels = tile;
  const BitmapSurface surface(pixels);
  WriteBmp24(fileName.toStdString(), surface.Width(), surface.Height(), surface);
}

QStringList OpenFilters() {
  return {QStringLiteral("Pictures (*.bmp *.ico *.wmf)"), QStringLiteral("All files (*)")};
}

QStringList SaveFilters() { return {QStringLiteral("BMP (*.bmp)")}; }

QString WithFilterExtension(const QString& fileName, const QString& filter) {
  if (!QFileInfo(fileName).suffix().isEmpty()) return fileName;
  static const QRegularExpression firstPattern(QStringLiteral(R"(\*\.(\w+))"));
  const QRegularExpressionMatch match = firstPattern.match(filter);
  return match.hasMatch() ? fileName + u'.' + match.captured(1) : fileName;
}

}  // namespace tessmo
