#pragma once

#include <exception>
#include <optional>

#include <QString>

namespace tessmo {

inline constexpr const char* kUnknownErrorText = "不明なエラーが発生しました";

// What the error box says for an error that left a handler, without the closing
// "。"; nothing for EAbort, which is dropped without a box.
std::optional<QString> ErrorText(const std::exception_ptr& error);

}  // namespace tessmo
