#pragma once

namespace tessmo {

// The one translation from a host errno value to an EInOutError code: the
// host's many ways of saying "bad name", "no handles", "not allowed" and
// "disk full" each become their one code; any other value keeps its number.
int InOutCodeFromErrno(int host_errno) noexcept;

// Raises EInOutError for a failed host call that left host_errno behind.
[[noreturn]] void RaiseHostError(int host_errno);

}  // namespace tessmo
