/*
 * Turns the math exception a callable throws into a MathFault value, so that a test can compare it
 * with an expected fault and print either one. FaultOf does the catching, and the two stream
 * operators word the result.
 */
#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include "tile/math_error.h"

namespace tessmo {

inline std::ostream& operator<<(std::ostream& os, MathFault fault) {
  switch (fault) {
    case MathFault::kInvalidOp: return os << "EInvalidOp";
    case MathFault::kZeroDivide: return os << "EZeroDivide";
    case MathFault::kOverflow: return os << "EOverflow";
    case MathFault::kUnderflow: return os << "EUnderflow";
  }
  return os << "?";
}

// Argument-dependent lookup finds this overload through the optional's template argument.
inline std::ostream& operator<<(std::ostream& os, const std::optional<MathFault>& fault) {
  return fault ? os << *fault : os << "no fault";
}

// Which math exception `run` throws, told apart by its class, or none.
inline std::optional<MathFault> FaultOf(const std::function<void()>& run) {
  // An exception of another class is not caught here and passes on to the caller.
  try {
    run();
  } catch (const EInvalidOp&) {
    return MathFault::kInvalidOp;
  } catch (const EZeroDivide&) {
    return MathFault::kZeroDivide;
  } catch (const EOverflow&) {
    return MathFault::kOverflow;
  } catch (const EUnderflow&) {
    return MathFault::kUnderflow;
  }
  return std::nullopt;
}

}  // namespace tessmo
