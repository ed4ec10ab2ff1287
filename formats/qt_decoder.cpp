#include "formats/qt_decoder.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string_view>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QLoggingCategory>

#include "formats/format_error.h"
#include "formats/image_picture.h"
#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

// Sixteen-bit channels decode at eight bytes a pixel; the largest picture
// allowed must fit Qt's allocation limit at that depth.
constexpr long long kWidestPixelBytes = 8;
constexpr int kMegabyte = 1 << 20;
constexpr int kAllocationLimitMb = static_cast<int>(kWidestPixelBytes * kMaxDecodedPixels / kMegabyte) + 1;

// The formats the decoders here read: the content never goes to Qt's
// reader for them, whatever Qt thinks it is.
constexpr std::array<std::string_view, 9> kDecodedHere{"png", "jpeg", "jpg", "gif", "webp", "tif", "tiff", "tga", "psd"};

// Qt's image readers and plugins log under these categories.
constexpr std::array<const char*, 2> kImageLogs{"qt.gui.imageio", "qt.imageformats"};

QLoggingCategory::CategoryFilter previous_filter = nullptr;

void QuietImageLogs(QLoggingCategory* category) {
  if (previous_filter != nullptr) previous_filter(category);
  for (const char* prefix : kImageLogs) {
    if (std::strncmp(category->categoryName(), prefix, std::strlen(prefix)) == 0) {
      for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) category->setEnabled(type, false);
    }
  }
}

void SilenceImageLogs() {
  static std::once_flag once;
  std::call_once(once, [] { previous_filter = QLoggingCategory::installFilter(QuietImageLogs); });
}

bool DecodedHere(const QByteArray& format) {
  for (std::string_view here : kDecodedHere) {
    if (format.toStdString() == here) return true;
  }
  return false;
}

}  // namespace

std::optional<DecodedPicture> DecodeWithQtReader(PictureBytes bytes, const std::string& name, const char* format,
                                                 const char* unread_kind) {
  SilenceImageLogs();
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(format == nullptr);
  reader.setAutoDetectImageFormat(format == nullptr);
  // A TIFF read here comes turned by its orientation tag, as libtiff's do.
  reader.setAutoTransform(true);
  if (!reader.canRead() || (format == nullptr && DecodedHere(reader.format()))) return std::nullopt;
  // Refused from the header, before a single pixel is allocated.
  const QSize size = reader.size();
  if (size.isValid()) CheckDecodableSize(size.width(), size.height());
  QImage image;
  if (!reader.read(&image)) {
    if (size.isValid() && !size.isEmpty() && QImage(size, QImage::Format_ARGB32).isNull()) RaiseOutOfMemory();
    if (unread_kind != nullptr) RaiseUnsupportedKind(name, unread_kind);
    RaiseDecodeFault(name, DecodeFault::kDamaged);
  }
  CheckDecodableSize(image.width(), image.height());
  return PictureOfImage(image);
}

}  // namespace tessmo
