#pragma once

#include "tile/exception.h"

namespace tessmo {

// The arithmetic faults. Their texts are what the user reads in the error box.
inline constexpr char kInvalidOpMessage[] = "不正な浮動小数点数演算命令";
inline constexpr char kZeroDivideMessage[] = "0 による浮動小数点数除算";
inline constexpr char kOverflowMessage[] = "浮動小数点数のオーバーフロー";
inline constexpr char kUnderflowMessage[] = "浮動小数点数のアンダーフロー";

class EMathError : public Exception {
 public:
  using Exception::Exception;
};

// A math error whose text its kind fixes.
template <const char* kMessage>
class FixedMathError : public EMathError {
 public:
  FixedMathError() : EMathError(kMessage) {}
};

class EInvalidOp : public FixedMathError<kInvalidOpMessage> {};
class EZeroDivide : public FixedMathError<kZeroDivideMessage> {};
class EOverflow : public FixedMathError<kOverflowMessage> {};
// Never raised: a value too small to store becomes zero, and the sweep stays far
// above the extended range's bottom; kept so the fault door covers every kind.
class EUnderflow : public FixedMathError<kUnderflowMessage> {};

enum class MathFault { kInvalidOp, kZeroDivide, kOverflow, kUnderflow };

// The one door every arithmetic fault leaves through: it throws the exception
// that belongs to the kind.
[[noreturn]] void RaiseMathFault(MathFault fault);

}  // namespace tessmo
