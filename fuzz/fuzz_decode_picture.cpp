// Arbitrary bytes read by content, as tessmo-tile reads standard input, by
// every decoder of formats/ and Qt's readers after them. A tessmo::Exception
// is an answer; anything else escaping, a sanitizer report, a picture whose
// size or layout is out of range, or two decodes of the same bytes that
// differ in any sample is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QtGlobal>

#include "formats/read_picture.h"
#include "fuzz/heap_pattern.h"
#include "picture/graphic_error.h"
#include "tile/exception.h"

namespace {

struct Outcome {
  std::string message;
  int width = 0;
  int height = 0;
  int layout = -1;
  int depth = 0;
  std::uint64_t samples = 0;
  std::uint64_t profile = 0;

  bool operator==(const Outcome&) const = default;
};

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

std::uint64_t Digest(const std::uint8_t* bytes, std::size_t count, std::uint64_t digest = kFnvOffset) {
  for (std::size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * kFnvPrime;
  return digest;
}

// Without coverage tracing: a quarter of a billion samples is too many to
// trace one by one. AddressSanitizer still watches every read.
__attribute__((no_sanitize("undefined", "coverage")))
std::uint64_t EverySample(const tessmo::DecodedPicture& picture) {
  std::uint64_t digest = kFnvOffset;
  for (int y = 0; y < picture.Height(); ++y) digest = Digest(picture.Row(y), picture.RowBytes(), digest);
  return digest;
}

Outcome Decode(const QByteArray& bytes) {
  Outcome outcome;
  try {
    const tessmo::DecodedPicture picture = tessmo::DecodePictureBytes(bytes, "fuzz");
    outcome.width = picture.Width();
    outcome.height = picture.Height();
    outcome.layout = static_cast<int>(picture.Layout());
    outcome.depth = picture.Depth();
    if (outcome.width <= 0 || outcome.height <= 0) Finding("a picture without pixels decoded");
    if (static_cast<long long>(outcome.width) * outcome.height > tessmo::kMaxDecodedPixels) Finding("a picture past the size limit decoded");
    if (outcome.depth != 8 && outcome.depth != 16) Finding("a depth other than 8 or 16");
    outcome.samples = EverySample(picture);
    outcome.profile = Digest(picture.IccProfile().data(), picture.IccProfile().size());
  } catch (const tessmo::Exception& e) {
    outcome.message = e.Message();
    if (outcome.message.empty()) Finding("a refusal without a message");
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Qt's own readers are silenced by formats/ already; this keeps any other
  // warning of Qt's from costing the run its time.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  tessmo::fuzz::SetHeapPattern(0x00);
  const Outcome zeros = Decode(bytes);
  tessmo::fuzz::SetHeapPattern(0xA5);
  const Outcome ones = Decode(bytes);
  if (!(zeros == ones)) Finding("two decodes of the same bytes differ: something read memory it never wrote");
  return 0;
}
