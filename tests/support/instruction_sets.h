#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "tile/instruction_set.h"

namespace tessmo {

inline void PrintTo(InstructionSet set, std::ostream* os) { *os << NameOf(set); }

namespace test {

// Every instruction set the sweep can run on; rows whose set this processor
// lacks skip themselves.
inline const auto kInstructionSets = ::testing::Values(InstructionSet::kPortable, InstructionSet::kAvx2);

}  // namespace test
}  // namespace tessmo

#define TESSMO_SKIP_UNLESS_SUPPORTED(set) \
  if (!::tessmo::Supports(set)) GTEST_SKIP() << ::tessmo::NameOf(set) << " is not on this processor"
