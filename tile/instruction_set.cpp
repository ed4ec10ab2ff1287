/*
 * Chooses between AVX2 and portable code from a processor check and an environment variable that
 * can only turn AVX2 off.
 */
#include "tile/instruction_set.h"

#include <cstdlib>
#include <cstring>

namespace tessmo {

const char* NameOf(InstructionSet set) { return set == InstructionSet::kAvx2 ? "Avx2" : "Portable"; }

bool Supports(InstructionSet set) {
  if (set == InstructionSet::kPortable) return true;
  return __builtin_cpu_supports("avx2");
}

InstructionSet DefaultInstructionSet() {
  const char* no_avx2 = std::getenv("TESSMO_NO_AVX2");
  // Unset, empty and exactly "0" leave AVX2 allowed; "00" or "false" turn it off.
  const bool forced_off = no_avx2 != nullptr && *no_avx2 != '\0' && std::strcmp(no_avx2, "0") != 0;
  return !forced_off && Supports(InstructionSet::kAvx2) ? InstructionSet::kAvx2 : InstructionSet::kPortable;
}

}  // namespace tessmo
