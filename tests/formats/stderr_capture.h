#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace tessmo::test {

// Standard error sent to a file of its own for the scope, so that a test
// sees every line a library prints there, by whatever route.
class StderrCapture {
 public:
  StderrCapture() : saved_(::dup(STDERR_FILENO)), file_(std::tmpfile()) {
    std::fflush(stderr);
    if (file_ != nullptr) ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    if (file_ != nullptr) std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // All that was written so far.
  std::string Text() const {
    std::fflush(stderr);
    std::string text;
    if (file_ == nullptr) return "(no file to capture standard error)";
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(::fileno(file_), buffer, sizeof buffer, at);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
    return text;
  }

 private:
  int saved_;
  std::FILE* file_;
};

}  // namespace tessmo::test
