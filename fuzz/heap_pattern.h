#pragma once

#include <cstdint>

namespace tessmo::fuzz {

// From now on every new heap block up to kLargestPatternedBlock bytes starts
// out filled with `byte`. Two runs of the same input under different bytes
// then differ exactly where memory was read before it was written, which
// AddressSanitizer alone cannot see.
void SetHeapPattern(std::uint8_t byte);

// Larger blocks come straight from mmap, where calloc counts on the zeros
// already there; they are left alone.
inline constexpr std::uint64_t kLargestPatternedBlock = std::uint64_t{1} << 17;

}  // namespace tessmo::fuzz
