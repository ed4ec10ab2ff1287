#include "tile/quadrant_sweep.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "tile/blend_pixel.h"
#include "tile/blend_terms.h"
#include "tile/real6.h"

namespace tessmo {

namespace {

constexpr long double kOne = 1.0L;
constexpr long double kProgressScale = 25.0L;

// A side of an axis: the near side runs 0 .. half (centre line included), the
// far side half + 1 .. size - 1.
struct Pass {
  bool right;
  bool bottom;
};
constexpr std::array<Pass, 4> kPasses{{{false, false}, {true, false}, {false, true}, {true, true}}};

int FirstOf(bool far_side, std::int16_t half) { return far_side ? half + 1 : 0; }
int LastOf(bool far_side, std::int16_t size, std::int16_t half) { return far_side ? size - 1 : half; }
int PartnerOf(int coord, bool far_side, std::int16_t half) { return far_side ? coord - half : coord + half; }

// |coord - half| / half in the form of its side, as stored.
Real6 AxisDistance(int coord, bool far_side, std::int16_t half) {
  if (far_side) return ExtendedToReal6(Divide(Widen(coord - half), Widen(half)));
  return ExtendedToReal6(Subtract(kOne, Divide(Widen(coord), Widen(half))));
}

std::int32_t ProgressValue(std::int16_t counter, std::int16_t half_w) {
  return TruncToInt32(Multiply(Divide(Widen(counter), Widen(half_w)), kProgressScale));
}

// The loop both paths share: passes, columns, the counter, the hooks, the three
// reads and the write. `blend` turns one pixel's reads into its colour.
template <typename Blend>
void Sweep(const PixelSurface& source, PixelSurface& result, const SweepHooks& hooks, Blend&& blend) {
  const std::int16_t width = source.Width();
  const std::int16_t height = source.Height();
  const auto half_w = static_cast<std::int16_t>(width / 2);
  const auto half_h = static_cast<std::int16_t>(height / 2);
  std::int16_t counter = 0;

  for (const Pass& pass : kPasses) {
    const int last_x = LastOf(pass.right, width, half_w);
    const int last_y = LastOf(pass.bottom, height, half_h);
    for (int x = FirstOf(pass.right, half_w); x <= last_x; ++x) {
      counter = static_cast<std::int16_t>(counter + 1);
      const std::int32_t progress = ProgressValue(counter, half_w);
      if (hooks.progress) hooks.progress(progress);
      const int partner_x = PartnerOf(x, pass.right, half_w);
      for (int y = FirstOf(pass.bottom, half_h); y <= last_y; ++y) {
        const TColor p0 = source.Pixel(x, y);
        const TColor px = source.Pixel(partner_x, y);
        const TColor py = source.Pixel(x, PartnerOf(y, pass.bottom, half_h));
        result.SetPixel(x, y, blend(x, y, pass, half_w, half_h, p0, px, py));
      }
      if (hooks.repaint) hooks.repaint();
    }
  }
}

// What one column (or row) contributes to every pixel on it. A fault is kept,
// not raised, and raised again at the pixel where the literal evaluation meets
// it, so precomputing never moves a fault earlier.
struct AxisTerms {
  std::exception_ptr distance_fault;
  std::exception_ptr term_fault;
  long double near_term = 0.0L;
  long double far_term = 0.0L;
  bool faulty = false;
};

std::vector<AxisTerms> AxisTable(std::int16_t size, std::int16_t half, Real6 curve_k) {
  // A surface of width 0 still has its centre column 0.
  const int count = std::max<int>(size, half + 1);
  std::vector<AxisTerms> table(static_cast<std::size_t>(count));
  for (int coord = 0; coord < count; ++coord) {
    AxisTerms& entry = table[static_cast<std::size_t>(coord)];
    Real6 distance;
    try {
      distance = AxisDistance(coord, coord > half, half);
    } catch (const EMathError&) {
      entry.distance_fault = std::current_exception();
      entry.faulty = true;
      continue;
    }
    try {
      const Real6 limited = LimitDistance(distance);
      entry.near_term = NearTerm(limited, curve_k);
      entry.far_term = FarTerm(limited, curve_k);
    } catch (const EMathError&) {
      entry.term_fault = std::current_exception();
      entry.faulty = true;
    }
  }
  return table;
}

// In the literal order: DistX, DistY, then the column's terms, then the row's.
[[noreturn]] void RaiseKeptFault(const AxisTerms& column, const AxisTerms& row) {
  for (const std::exception_ptr& fault :
       {column.distance_fault, row.distance_fault, column.term_fault, row.term_fault}) {
    if (fault) std::rethrow_exception(fault);
  }
  std::terminate();  // unreachable: a faulty entry holds its fault
}

}  // namespace

void QuadrantSweepLiteral(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                          const SweepHooks& hooks) {
  Sweep(source, result, hooks,
        [coefficient](int x, int y, const Pass& pass, std::int16_t half_w, std::int16_t half_h, TColor p0,
                      TColor px, TColor py) {
          const Real6 dist_x = AxisDistance(x, pass.right, half_w);
          const Real6 dist_y = AxisDistance(y, pass.bottom, half_h);
          TColor color = 0;
          BlendPixel(BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(px), GreenOf(px), RedOf(px), BlueOf(py),
                     GreenOf(py), RedOf(py), color, dist_x, dist_y, coefficient);
          return color;
        });
}

void QuadrantSweep(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                   const SweepHooks& hooks) {
  const Real6 curve_k = CurveK(coefficient);
  const auto half_w = static_cast<std::int16_t>(source.Width() / 2);
  const auto half_h = static_cast<std::int16_t>(source.Height() / 2);
  const std::vector<AxisTerms> columns = AxisTable(source.Width(), half_w, curve_k);
  const std::vector<AxisTerms> rows = AxisTable(source.Height(), half_h, curve_k);

  Sweep(source, result, hooks,
        [&columns, &rows](int x, int y, const Pass&, std::int16_t, std::int16_t, TColor p0, TColor px,
                          TColor py) {
          const AxisTerms& column = columns[static_cast<std::size_t>(x)];
          const AxisTerms& row = rows[static_cast<std::size_t>(y)];
          if (column.faulty || row.faulty) RaiseKeptFault(column, row);
          const Real6 s = SumOfTerms(Add(column.near_term, column.far_term), row.near_term, row.far_term);
          const Real6 w1 = Weight(column.near_term, s);
          const Real6 w2 = Weight(column.far_term, s);
          const Real6 w3 = Weight(row.near_term, s);
          const Real6 w4 = Weight(row.far_term, s);
          return MixPixel(WidenWeights(w1, w2, w3, w4), BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(px),
                          GreenOf(px), RedOf(px), BlueOf(py), GreenOf(py), RedOf(py));
        });
}

}  // namespace tessmo
