#pragma once

#include <cstdint>

#include "tile/pixel_surface.h"
#include "tile/real6.h"

namespace tessmo {

// X to the power Y as Exp(Ln(X) * Y), rounded to Real6. X must be above 0.
Real6 PowerReal(Real6 X, Real6 Y);

// One tile pixel: P0, PX and PY (blue, green, red each) mixed by the four
// inverse-power weights of the distances. `coefficient` is the mixing-curve
// coefficient (10 = linear), read by the caller from wherever the user sets it.
void BlendPixel(std::int32_t b0, std::int32_t g0, std::int32_t r0,
                std::int32_t bX, std::int32_t gX, std::int32_t rX,
                std::int32_t bY, std::int32_t gY, std::int32_t rY,
                TColor& Result, Real6 DistX, Real6 DistY, std::int32_t coefficient);

// One tile pixel of a blend along one axis: P0 and its partner PP half the
// side away on that axis mixed by the two inverse-power weights of the
// distance along it, S = T1 + T2 as stored and each weight T / S. The other
// axis takes no part, not even its distance.
void BlendPixelOnOneAxis(std::int32_t b0, std::int32_t g0, std::int32_t r0,
                         std::int32_t bP, std::int32_t gP, std::int32_t rP,
                         TColor& Result, Real6 Dist, std::int32_t coefficient);

}  // namespace tessmo
