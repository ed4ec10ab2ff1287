#include "view/detail/picture_files.h"

#include <array>
#include <utility>

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include "fileout/file_error.h"
#include "formats/format_error.h"
#include "formats/read_picture.h"
#include "formats/write_tile.h"
#include "view/detail/image_planes.h"

namespace tessmo {

namespace {

constexpr std::array<std::pair<TileFormat, const char*>, 5> kSaveFilters{{
    {TileFormat::Bmp, "BMP (*.bmp)"},
    {TileFormat::Png, "PNG (*.png)"},
    {TileFormat::Tiff, "TIFF (*.tif *.tiff)"},
    {TileFormat::Webp, "WebP (*.webp)"},
    {TileFormat::Jpeg, "JPEG (*.jpg *.jpeg)"},
}};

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

ProfiledImage LoadPictureFile(const QString& file_name) {
  return SayingWhy([&] { return ReadProfiledPicture(file_name.toStdString()); });
}

void SaveTileFile(const QImage& tile, const std::vector<std::uint8_t>& icc_profile, const QString& file_name) {
  const std::string name = file_name.toStdString();
  // Raises for an extension no writer takes before anything is written.
  const TileFormat format = TileFormatOfName(name);
  const ImagePlane colors = ImagePlane::Reading(tile, ImagePlane::Channel::kColors);
  const ImagePlane alpha = ImagePlane::Reading(tile, ImagePlane::Channel::kAlphaInRed);
  TileImage image{colors, tile.hasAlphaChannel() ? &alpha : nullptr};
  image.icc_profile = icc_profile;
  SayingWhy([&] { WriteTileFile(name, format, image); });
}

TileFormat SaveFormatOf(const QString& file_name) {
  const std::string name = file_name.toStdString();
  // The project's own loader reads by the extension; Qt's by the content.
  QByteArray word = QFileInfo(file_name).suffix().toLatin1();
  if (!ReadByOwnLoader(name)) {
    QImageReader reader(file_name);
    reader.setDecideFormatFromContent(true);
    word = reader.format();
  }
  try {
    return TileFormatNamed(word.toStdString());
  } catch (const EUnknownTileFormat&) {
    return TileFormat::Png;  // a format no tile is written in
  }
}

QStringList OpenFilters() {
  return {QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff *.webp *.tga *.psd *.ppm *.pgm *.pbm *.ico *.wmf)"),
          QStringLiteral("All files (*)")};
}

QStringList SaveFilters() {
  QStringList filters;
  for (const auto& [format, filter] : kSaveFilters) filters << QString::fromLatin1(filter);
  return filters;
}

QString SaveFilterOf(TileFormat format) {
  for (const auto& [known, filter] : kSaveFilters) {
    if (known == format) return QString::fromLatin1(filter);
  }
  return {};
}

QString WithFilterExtension(const QString& file_name, const QString& filter) {
  if (!QFileInfo(file_name).suffix().isEmpty()) return file_name;
  static const QRegularExpression first_pattern(QStringLiteral(R"(\*\.(\w+))"));
  const QRegularExpressionMatch match = first_pattern.match(filter);
  return match.hasMatch() ? file_name + u'.' + match.captured(1) : file_name;
}

}  // namespace tessmo
