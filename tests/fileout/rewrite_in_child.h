#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>

#include "fileout/in_out_error.h"
#include "fileout/replace_file.h"
#include "tests/support/refusing_folder.h"

namespace tessmo::test {

// Exit statuses of RewriteInPlace besides 0 and a file error's code.
constexpr int kNotInPlace = 250;
constexpr int kCannotDropRoot = 251;
constexpr int kOtherFailure = 252;

// For a child process, in a RefusingFolder: becomes the unprivileged writer
// where the tests run as root, rewrites `target` in place with the `size`
// bytes `write` gives, and returns the exit status: 0 when the file was
// committed, else the file error's code or one of the above.
inline int RewriteInPlace(const std::filesystem::path& target, std::uint64_t size,
                          const std::function<void(ByteSink&)>& write) {
  if (!BecomeUnprivileged()) return kCannotDropRoot;
  try {
    FileReplacement file(target.string(), size);
    if (!file.InPlace()) return kNotInPlace;
    write(file.Sink());
    file.Commit();
    return 0;
  } catch (const EInOutError& error) {
    return error.Code();
  } catch (...) {
    return kOtherFailure;
  }
}

}  // namespace tessmo::test
