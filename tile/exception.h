#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tessmo {

// The one base of every error the system raises; the platform layer shows its
// message in the standard error box.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace tessmo
