// Arbitrary bytes, loaded by the real loader from a real file whose name ends
// in TESSMO_FUZZ_EXTENSION. A tessmo::Exception is an answer; anything else
// escaping, a sanitizer report, or two loads of one file that disagree is a
// finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QtGlobal>

#include "fuzz/heap_pattern.h"
#include "picture/graphic_error.h"
#include "picture/picture_loader.h"
#include "tile/exception.h"

namespace {

using tessmo::Picture;

// What one load gave: the message it raised, or the picture's kind, size and
// every pixel it holds: a bitmap's colours (RGB32 leaves alpha to Qt), or
// what is painted for an icon, alpha included.
struct Outcome {
  std::string message;
  int kind = -1;
  int width = 0;
  int height = 0;
  std::uint64_t pixels = 0;

  bool operator==(const Outcome&) const = default;
};

constexpr std::uint32_t kColourBits = 0x00FFFFFF;
constexpr std::uint32_t kAllBits = 0xFFFFFFFF;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// A digest, not a copy: a valid run-length file of a hundred bytes may
// decode to a gigabyte, and the two loads must not hold twice that.
// Without coverage tracing: a quarter of a billion pixels is too many to
// trace one by one. AddressSanitizer still watches every read.
__attribute__((no_sanitize("undefined", "coverage")))
std::uint64_t EveryPixel(const QImage& image, QImage::Format format, std::uint32_t bits) {
  constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
  constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
  std::uint64_t digest = kFnvOffset;
  if (image.isNull()) return digest;
  const QImage converted = image.format() == format ? image : image.convertToFormat(format);
  const int width = converted.width();
  const int height = converted.height();
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(converted.constScanLine(y));
    for (int x = 0; x < width; ++x) digest = (digest ^ (line[x] & bits)) * kFnvPrime;
  }
  return digest;
}

Outcome Load(const std::string& path) {
  Outcome outcome;
  try {
    const Picture picture = tessmo::LoadPicture(path);
    outcome.kind = static_cast<int>(picture.Kind());
    outcome.width = picture.Width();
    outcome.height = picture.Height();
    if (picture.Width() < 0 || picture.Height() < 0) Finding("a picture with a negative size loaded");
    if (picture.IsBitmap()) {
      // A metafile may well measure under half a pixel; a bitmap has pixels.
      if (picture.Width() == 0 || picture.Height() == 0) Finding("a bitmap without pixels loaded");
      const QImage& bitmap = picture.Bitmap();
      if (bitmap.width() != picture.Width() || bitmap.height() != picture.Height()) {
        Finding("the bitmap's pixels disagree with the picture's size");
      }
      outcome.pixels = EveryPixel(bitmap, QImage::Format_RGB32, kColourBits);
    } else {
      outcome.pixels = EveryPixel(picture.Shown(), QImage::Format_ARGB32, kAllBits);
      try {
        (void)picture.Bitmap();
        Finding("a picture that is not a bitmap gave its pixels");
      } catch (const tessmo::EInvalidGraphicOperation&) {
      }
    }
  } catch (const tessmo::Exception& e) {
    outcome.message = e.Message();
    if (outcome.message.empty()) Finding("a refusal without a message");
  }
  return outcome;
}

// One folder per process, so parallel workers never share the file.
std::string ScratchFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/dev/shm") + "/tessmo-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Finding("no scratch folder");
    static std::string folder = pattern;
    std::atexit([] { ::rmdir(folder.c_str()); });
    return pattern + "/input" TESSMO_FUZZ_EXTENSION;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Qt's decoders complain on stderr about every broken input; at thousands
  // of inputs a second that is most of the run's time.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ScratchFile();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) Finding("cannot write the scratch file");
  }
  tessmo::fuzz::SetHeapPattern(0x00);
  const Outcome zeros = Load(path);
  tessmo::fuzz::SetHeapPattern(0xA5);
  const Outcome ones = Load(path);
  ::unlink(path.c_str());
  if (!(zeros == ones)) Finding("two loads of the same file differ: something read memory it never wrote");
  return 0;
}
