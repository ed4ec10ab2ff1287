#include "formats/detail/qt_decoder.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string_view>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "formats/detail/image_picture.h"
#include "formats/format_error.h"
#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"
#include "picture/qt_allocation_limit.h"

namespace tessmo {

namespace {

// Sixteen-bit channels decode at eight bytes a pixel; the largest picture
// allowed must fit Qt's allocation limit at that depth.
constexpr long long kWidestPixelBytes = 8;
constexpr int kAllocationLimitMb = QtAllocationLimitMb(kWidestPixelBytes * kMaxDecodedPixels);

// The formats the decoders here read: the content never goes to Qt's
// reader for them, whatever Qt thinks it is.
constexpr std::array<std::string_view, 9> kDecodedHere{"png", "jpeg", "jpg", "gif", "webp", "tif", "tiff", "tga", "psd"};

// What Qt and its plugins say while they read for us is dropped: their
// categories (qt.gui.imageio...) and plain qWarning alike ("MNG error ...").
// Messages of other threads, and of this one at other times, go on to the
// handler there was.
thread_local bool reading_with_qt = false;
// Atomic: another thread may log between the install and the store.
std::atomic<QtMessageHandler> previous_handler{nullptr};

void QuietWhileReading(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (reading_with_qt) return;
  if (const QtMessageHandler previous = previous_handler.load(); previous != nullptr) previous(type, context, message);
}

class QuietRead {
 public:
  QuietRead() {
    static std::once_flag once;
    std::call_once(once, [] { previous_handler = qInstallMessageHandler(QuietWhileReading); });
    reading_with_qt = true;
  }
  ~QuietRead() { reading_with_qt = false; }
  QuietRead(const QuietRead&) = delete;
  QuietRead& operator=(const QuietRead&) = delete;
};

bool DecodedHere(const QByteArray& format) {
  for (std::string_view here : kDecodedHere) {
    if (format.toStdString() == here) return true;
  }
  return false;
}

}  // namespace

std::optional<DecodedPicture> DecodeWithQtReader(PictureBytes bytes, const std::string& name, const char* format,
                                                 const char* unread_kind) {
  const QuietRead quiet;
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
  // A reader may call a picture of no pixels a success (Qt's MNG reader, given a bare signature).
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) RaiseDecodeFault(name, DecodeFault::kDamaged);
  CheckDecodableSize(image.width(), image.height());
  return PictureOfImage(image);
}

}  // namespace tessmo
