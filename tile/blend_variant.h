#pragma once

namespace tessmo {

// Which wraps the blend makes meet: both, only the left edge against the
// right (x), or only the top against the bottom (y). Along one axis the other
// axis's terms drop out: S = T1 + T2, w1 = T1 / S, w2 = T2 / S and each
// channel w1 c0 + w2 cX (for y: T3, T4 and the partner half the height away),
// so the other axis's distance is never needed.
enum class BlendAxis { kBoth, kX, kY };

// The blend a sweep makes. The default is the blend as the window makes it.
struct BlendVariant {
  // A partner read that falls outside the picture (at x = width or
  // y = height) takes the pixel on the opposite side (x - width, y - height)
  // instead of white; only the centre column and row of an even side read
  // there.
  bool wrap = false;
  BlendAxis axis = BlendAxis::kBoth;

  bool operator==(const BlendVariant&) const = default;
};

}  // namespace tessmo
