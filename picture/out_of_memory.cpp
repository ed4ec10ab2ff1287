/*
 * Throws EOutOfMemory with the one text shared by its callers.
 */
#include "picture/out_of_memory.h"

namespace tessmo {

void RaiseOutOfMemory() { throw EOutOfMemory(kOutOfMemoryText); }

}  // namespace tessmo
