#pragma once

namespace tessmo {

// The instructions the sweep's double shortcuts run on. Every choice gives
// the same bytes; the portable one runs on any x86-64.
enum class InstructionSet { kPortable, kAvx2 };

const char* NameOf(InstructionSet set);

// Whether this processor has the instructions.
bool Supports(InstructionSet set);

// AVX2 where the processor has it, unless the environment variable
// TESSMO_NO_AVX2 is set to anything but "" or "0".
InstructionSet DefaultInstructionSet();

}  // namespace tessmo
