#pragma once

#include "tile/exception.h"

namespace tessmo {

// The arithmetic faults. Their texts are what the user reads in the error box.
inline constexpr const char* kInvalidOpMessage = "不正な浮動小数点数演算命令";
inline constexpr const char* kZeroDivideMessage = "0 による浮動小数点数除算";
inline constexpr const char* kOverflowMessage = "浮動小数点数のオーバーフロー";
inline constexpr const char* kUnderflowMessage = "浮動小数点数のアンダーフロー";

class EMathError : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError(kInvalidOpMessage) {}
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError(kZeroDivideMessage) {}
};

class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError(kOverflowMessage) {}
};

// Never raised: a value too small to store becomes zero, and the sweep stays far
// above the extended range's bottom; kept so the fault door covers every kind.
class EUnderflow : public EMathError {
 public:
  EUnderflow() : EMathError(kUnderflowMessage) {}
};

enum class MathFault { kInvalidOp, kZeroDivide, kOverflow, kUnderflow };

// The one door every arithmetic fault leaves through: it throws the exception
// that belongs to the kind.
[[noreturn]] void RaiseMathFault(MathFault fault);

}  // namespace tessmo
