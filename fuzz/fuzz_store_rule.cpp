// Ten bytes as an x87 extended value, any bit pattern: NaNs, infinities,
// denormals, pseudo-denormals and unnormals included. The store rule must
// agree with the reference, and widening its result must be exact and store
// back to the same six bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/reference_store_rule.h"
#include "tile/real6.h"

namespace {

using tessmo::test::ExtendedFields;
using tessmo::test::ExtendedFromImage;
using tessmo::test::ExtendedImage;
using tessmo::test::ImageOfExtended;
using tessmo::test::Real6Image;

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

}  // namespace

namespace {

void Check(const ExtendedImage& input) {
  const std::optional<Real6Image> expected = tessmo::test::ReferenceStore(input);
  Real6Image stored{};
  try {
    stored = tessmo::ExtendedToReal6(ExtendedFromImage(input)).ToBytes();
  } catch (const tessmo::EOverflow&) {
    if (expected) {
      Dump("reference:", expected->data(), expected->size());
      Finding("the store rule overflowed where the reference stores", input);
    }
    return;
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
  if (ImageOfExtended(widened) != tessmo::test::ReferenceWiden(stored)) Finding("widening is not exact", input);
  if (tessmo::ExtendedToReal6(widened).ToBytes() != stored) Finding("storing the widened value changed it", input);
}

// The roundings turn on a few bit positions that random bytes seldom hit
// together: the 53rd significand bit (where a double rounds), the 41st (where
// the rule rounds), a carry through all 40 kept bits, and the exponents at
// the ends of the range. Each input is tried at those too.
constexpr int kDoubleDropped = 11;   // 64 - 53
constexpr int kRuleDropped = 24;     // 64 - 40
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr int kLowestStored = 16255;  // Real6 exponent 1
constexpr int kHighestStored = 16254 + 255;

std::uint64_t Significand(const ExtendedImage& x) {
  std::uint64_t m = 0;
  std::memcpy(&m, x.data(), sizeof m);
  return m;
}

ExtendedImage WithFields(const ExtendedImage& x, std::uint64_t significand, int exponent) {
  return ExtendedFields((x[9] & 0x80) != 0, exponent, significand);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(ExtendedImage)) return 0;
  ExtendedImage input{};
  std::memcpy(input.data(), data, input.size());
  Check(input);

  const std::uint64_t m = Significand(input);
  const std::uint64_t double_low = (std::uint64_t{1} << kDoubleDropped) - 1;
  const std::uint64_t rule_low = (std::uint64_t{1} << kRuleDropped) - 1;
  const std::uint64_t significands[] = {
      (m & ~double_low) | (double_low + 1) >> 1,          // a double's tie
      (m & ~double_low) | double_low,                     // just under a double's round-up
      (m & ~rule_low) | (rule_low + 1) >> 1,              // the rule's tie
      (m & ~rule_low) | ((rule_low + 1) >> 1) - 1,        // just under it
      m | ~rule_low,                                     // all 40 kept bits set: the carry
      (m | ~rule_low) & ~(rule_low >> 1),
      m & (rule_low | kIntegerBit),                      // kept bits a power of two
  };
  const int exponents[] = {(input[8] | input[9] << 8) & 0x7FFF, kLowestStored - 1, kLowestStored, kHighestStored,
                           kHighestStored + 1};
  for (const std::uint64_t significand : significands) {
    for (const int exponent : exponents) Check(WithFields(input, significand, exponent));
  }
  return 0;
}
