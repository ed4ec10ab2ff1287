// Ten bytes as an x87 extended value, any bit pattern: NaNs, infinities,
// denormals, pseudo-denormals and unnormals included. The store rule must
// agree with the reference, and widening its result must be exact and store
// back to the same six bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/reference_store_rule.h"
#include "tile/real6.h"

namespace {

using tessmo::fuzz::ExtendedImage;
using tessmo::fuzz::Real6Image;

static_assert(sizeof(long double) >= sizeof(ExtendedImage));

void Dump(const char* label, const std::uint8_t* bytes, std::size_t count) {
  std::fprintf(stderr, "%s", label);
  for (std::size_t i = 0; i < count; ++i) std::fprintf(stderr, " %02X", bytes[i]);
  std::fprintf(stderr, "\n");
}

[[noreturn]] void Finding(const char* what, const ExtendedImage& x) {
  Dump("extended (bytes 0-9):", x.data(), x.size());
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

long double FromImage(const ExtendedImage& image) {
  long double x = 0;
  std::memcpy(&x, image.data(), image.size());
  return x;
}

ExtendedImage ToImage(long double x) {
  ExtendedImage image{};
  std::memcpy(image.data(), &x, image.size());
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(ExtendedImage)) return 0;
  ExtendedImage input{};
  std::memcpy(input.data(), data, input.size());

  const std::optional<Real6Image> expected = tessmo::fuzz::ReferenceStore(input);
  Real6Image stored{};
  try {
    stored = tessmo::ExtendedToReal6(FromImage(input)).ToBytes();
  } catch (const tessmo::EOverflow&) {
    if (expected) {
      Dump("reference:", expected->data(), expected->size());
      Finding("the store rule overflowed where the reference stores", input);
    }
    return 0;
  }
  if (!expected) {
    Dump("stored:", stored.data(), stored.size());
    Finding("the store rule stored where the reference overflows", input);
  }
  if (stored != *expected) {
    Dump("stored:   ", stored.data(), stored.size());
    Dump("reference:", expected->data(), expected->size());
    Finding("the store rule's bytes differ from the reference", input);
  }

  const long double widened = tessmo::Real6ToExtended(tessmo::Real6(stored));
  if (ToImage(widened) != tessmo::fuzz::ReferenceWiden(stored)) Finding("widening is not exact", input);
  if (tessmo::ExtendedToReal6(widened).ToBytes() != stored) Finding("storing the widened value changed it", input);
  return 0;
}
