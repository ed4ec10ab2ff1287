#pragma once

#include <string>

namespace tessmo {

// Writes `text` to standard output and flushes it. Where it cannot be written
// (a full disk, a closed descriptor) says so on standard error as
// "PROGRAM: cannot write to standard output: REASON" and returns false: the
// program then exits 1.
bool PrintToStandardOutput(const char* program, const std::string& text);

}  // namespace tessmo
