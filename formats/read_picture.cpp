#include "formats/read_picture.h"

#include <new>
#include <utility>

#include <QBuffer>
#include <QImageReader>

#include "formats/format_error.h"
#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"
#include "picture/picture_extension.h"
#include "picture/picture_file.h"
#include "picture/picture_loader.h"

namespace tessmo {

namespace {

// Sixteen-bit channels decode at eight bytes a pixel before they are reduced;
// the largest picture allowed must fit Qt's allocation limit at that depth.
constexpr long long kWidestPixelBytes = 8;
constexpr int kMegabyte = 1 << 20;
constexpr int kAllocationLimitMb = static_cast<int>(kWidestPixelBytes * kMaxDecodedPixels / kMegabyte) + 1;

void CheckSize(long long width, long long height) {
  CheckPictureSides(width, height);
  CheckDecodablePixels(width, height);
}

// Some readers hand out an alpha channel for pictures that have none (Qt's
// TGA reader, for 24-bit files); only a pixel that is not opaque counts.
bool HasTransparency(const QImage& image) {
  if (!image.hasAlphaChannel()) return false;
  const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  if (argb.isNull()) RaiseOutOfMemory();
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(line[x]) != 0xFF) return true;
    }
  }
  return false;
}

QImage Normalised(QImage image) {
  const QImage::Format wanted = HasTransparency(image) ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  if (image.format() == wanted) return image;
  QImage converted = image.convertToFormat(wanted);
  if (converted.isNull()) RaiseOutOfMemory();
  return converted;
}

// TGA has no signature that content detection looks for; it is tried last, by name.
constexpr const char* kUnsignedFormat = "tga";

// Reads with `reader` if it recognises the content; false when it does not
// or its decode fails, with the reason left in `failure`.
bool TryRead(QImageReader& reader, QImage& image, std::string& failure) {
  if (!reader.canRead()) return false;
  // Refused from the header, before a single pixel is allocated.
  const QSize size = reader.size();
  if (size.isValid()) CheckSize(size.width(), size.height());
  if (reader.read(&image)) return true;
  if (size.isValid() && !size.isEmpty() && QImage(size, QImage::Format_ARGB32).isNull()) RaiseOutOfMemory();
  failure = reader.errorString().toStdString();
  return false;
}

QImage DecodeByContent(QIODevice& device, const std::string& name) {
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QImage image;
  std::string failure;
  QImageReader by_content(&device);
  by_content.setDecideFormatFromContent(true);
  if (!TryRead(by_content, image, failure)) {
    // Qt's icon reader also claims TGA headers, so a failed guess is no verdict.
    device.seek(0);
    QImageReader tga(&device, kUnsignedFormat);
    tga.setAutoDetectImageFormat(false);
    std::string ignored;
    if (!TryRead(tga, image, ignored)) {
      if (failure.empty()) RaiseUnrecognisedPicture(name);
      RaiseUndecodablePicture(name, failure);
    }
  }
  CheckSize(image.width(), image.height());
  return Normalised(std::move(image));
}

}  // namespace

bool ReadByOwnLoader(const std::string& file_name) {
  const std::string extension = PictureExtension(file_name);
  return extension == "BMP" || extension == "ICO" || extension == "WMF";
}

QImage ReadPicture(const std::string& file_name) {
  try {
    if (ReadByOwnLoader(file_name)) return LoadPicture(file_name).Bitmap();
    // Opened as the own loader opens files, so a missing file or a folder
    // fails with the same message.
    const PictureFile file(file_name);
    QByteArray bytes = file.ReadPrefix(file.Size());
    return ReadPictureBytes(bytes, file_name);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

QImage ReadPictureBytes(const QByteArray& bytes, const std::string& name) {
  try {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return DecodeByContent(buffer, name);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

}  // namespace tessmo
