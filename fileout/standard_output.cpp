/*
 * Prints text and flushes at once, so that a write failure hidden by buffering still reaches the
 * caller as false.
 */
#include "fileout/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tessmo {

bool PrintToStandardOutput(const char* program, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return true;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(errno));
  return false;
}

}  // namespace tessmo
