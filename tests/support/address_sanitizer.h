#pragma once

// TESSMO_ASAN is defined in a build with AddressSanitizer, which reserves
// more address space than any RLIMIT_AS allows: tests of such limits skip.
// gcc names it with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define TESSMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSMO_ASAN 1
#endif
#endif
