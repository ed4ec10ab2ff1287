#include "tile/quadrant_sweep.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "tile/blend_pixel.h"
#include "tile/blend_terms.h"
#include "tile/column_major_copy.h"
#include "tile/memory_surface.h"
#include "tile/real6.h"
#include "tile/store_decision.h"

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
// reads and the write. The reads go through `reader` (the source itself, or a
// copy of it where reading has no side effects); the blender turns one pixel's
// reads into its colour, and BeginColumn lets it prepare a column once its
// progress has been handed on.
template <typename Reader, typename Blender>
void Sweep(const PixelSurface& source, const Reader& reader, PixelSurface& result, const SweepHooks& hooks,
           Blender& blender) {
  const std::int16_t width = source.Width();
  const std::int16_t height = source.Height();
  const auto half_w = static_cast<std::int16_t>(width / 2);
  const auto half_h = static_cast<std::int16_t>(height / 2);
  std::int16_t counter = 0;

  for (const Pass& pass : kPasses) {
    const int last_x = LastOf(pass.right, width, half_w);
    const int first_y = FirstOf(pass.bottom, half_h);
    const int last_y = LastOf(pass.bottom, height, half_h);
    for (int x = FirstOf(pass.right, half_w); x <= last_x; ++x) {
      counter = static_cast<std::int16_t>(counter + 1);
      const std::int32_t progress = ProgressValue(counter, half_w);
      if (hooks.progress) hooks.progress(progress);
      blender.BeginColumn(x, pass, first_y, last_y);
      const int partner_x = PartnerOf(x, pass.right, half_w);
      for (int y = first_y; y <= last_y; ++y) {
        const TColor p0 = reader.Pixel(x, y);
        const TColor px = reader.Pixel(partner_x, y);
        const TColor py = reader.Pixel(x, PartnerOf(y, pass.bottom, half_h));
        result.SetPixel(x, y, blender.Blend(x, y, pass, p0, px, py));
      }
      if (hooks.repaint) hooks.repaint();
    }
  }
}

// Every pixel as the rule is written: distances, then BlendPixel.
class LiteralBlender {
 public:
  LiteralBlender(const PixelSurface& source, std::int32_t coefficient)
      : coefficient_(coefficient),
        half_w_(static_cast<std::int16_t>(source.Width() / 2)),
        half_h_(static_cast<std::int16_t>(source.Height() / 2)) {}

  void BeginColumn(int, const Pass&, int, int) {}

  TColor Blend(int x, int y, const Pass& pass, TColor p0, TColor px, TColor py) const {
    const Real6 dist_x = AxisDistance(x, pass.right, half_w_);
    const Real6 dist_y = AxisDistance(y, pass.bottom, half_h_);
    TColor color = 0;
    BlendPixel(BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(px), GreenOf(px), RedOf(px), BlueOf(py), GreenOf(py),
               RedOf(py), color, dist_x, dist_y, coefficient_);
    return color;
  }

 private:
  std::int32_t coefficient_;
  std::int16_t half_w_;
  std::int16_t half_h_;
};

// What one column (or row) contributes to every pixel on it. A fault is kept,
// not raised, and raised again at the pixel where the literal evaluation meets
// it, so precomputing never moves a fault earlier.
struct AxisTerms {
  std::exception_ptr distance_fault;
  std::exception_ptr term_fault;
  long double near_term = 0.0L;
  long double far_term = 0.0L;
  double near_estimate = 0.0;  // the terms rounded to double
  double far_estimate = 0.0;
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
      entry.near_estimate = static_cast<double>(entry.near_term);
      entry.far_estimate = static_cast<double>(entry.far_term);
    } catch (const EMathError&) {
      entry.term_fault = std::current_exception();
      entry.faulty = true;
    }
  }
  return table;
}

// The powers once per column and row, the coefficient once per sweep, and a
// column's weights in one pass before its pixels are read: that loop has no
// calls in it, so its rows overlap in the processor.
class TableBlender {
 public:
  TableBlender(const PixelSurface& source, std::int32_t coefficient) {
    const Real6 curve_k = CurveK(coefficient);
    const auto half_w = static_cast<std::int16_t>(source.Width() / 2);
    const auto half_h = static_cast<std::int16_t>(source.Height() / 2);
    columns_ = AxisTable(source.Width(), half_w, curve_k);
    rows_ = AxisTable(source.Height(), half_h, curve_k);
    weights_.resize(rows_.size());
  }

  void BeginColumn(int x, const Pass&, int first_y, int last_y) {
    column_ = &columns_[static_cast<std::size_t>(x)];
    fault_row_ = kNoFault;
    sum_fault_ = nullptr;
    if (column_->faulty) {
      fault_row_ = first_y;
      return;
    }
    const long double t1 = column_->near_term;
    const long double t2 = column_->far_term;
    int y = first_y;
    try {
      const long double t1_plus_t2 = Add(t1, t2);
      const auto t1_plus_t2_estimate = static_cast<double>(t1_plus_t2);
      for (; y <= last_y; ++y) {
        const AxisTerms& row = rows_[static_cast<std::size_t>(y)];
        if (row.faulty) {
          fault_row_ = y;
          return;
        }
        BlendWeights& w = weights_[static_cast<std::size_t>(y)];
        // Doubles first: the sum's estimate rounds three times and each quotient's
        // twice, all on positive values, which keeps them within 3.01 units.
        static_assert(kEstimateUlps > 3);
        double s = 0.0;
        if (DecideStore((t1_plus_t2_estimate + row.near_estimate) + row.far_estimate, s) &&
            DecideStore(column_->near_estimate / s, w.w1) && DecideStore(column_->far_estimate / s, w.w2) &&
            DecideStore(row.near_estimate / s, w.w3) && DecideStore(row.far_estimate / s, w.w4)) {
          continue;
        }
        const long double exact_s = SumOfTerms(t1_plus_t2, row.near_term, row.far_term);
        w.w1 = Weight(t1, exact_s);
        w.w2 = Weight(t2, exact_s);
        w.w3 = Weight(row.near_term, exact_s);
        w.w4 = Weight(row.far_term, exact_s);
      }
    } catch (const EMathError&) {
      fault_row_ = y;
      sum_fault_ = std::current_exception();
    }
  }

  TColor Blend(int, int y, const Pass&, TColor p0, TColor px, TColor py) const {
    if (y == fault_row_) RaiseFault(rows_[static_cast<std::size_t>(y)]);
    return MixColors(weights_[static_cast<std::size_t>(y)], p0, px, py);
  }

 private:
  static constexpr int kNoFault = -1;

  // In the literal order: DistX, DistY, the column's terms, the row's, then S.
  [[noreturn]] void RaiseFault(const AxisTerms& row) const {
    for (const std::exception_ptr& fault :
         {column_->distance_fault, row.distance_fault, column_->term_fault, row.term_fault, sum_fault_}) {
      if (fault) std::rethrow_exception(fault);
    }
    std::terminate();  // unreachable: a fault row holds its fault
  }

  std::vector<AxisTerms> columns_;
  std::vector<AxisTerms> rows_;
  std::vector<BlendWeights> weights_;
  const AxisTerms* column_ = nullptr;
  int fault_row_ = kNoFault;
  std::exception_ptr sum_fault_;
};

}  // namespace

void QuadrantSweepLiteral(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                          const SweepHooks& hooks) {
  LiteralBlender blender(source, coefficient);
  Sweep(source, source, result, hooks, blender);
}

void QuadrantSweep(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                   const SweepHooks& hooks) {
  TableBlender blender(source, coefficient);
  // A memory picture is read without side effects, so it may be read from a
  // copy laid out for the sweep; unless the sweep writes the picture it reads.
  const auto* memory_source = dynamic_cast<const MemorySurface*>(&source);
  if (memory_source != nullptr && static_cast<const PixelSurface*>(&result) != &source) {
    const ColumnMajorCopy copy(*memory_source);
    Sweep(source, copy, result, hooks, blender);
  } else {
    Sweep(source, source, result, hooks, blender);
  }
}

}  // namespace tessmo
