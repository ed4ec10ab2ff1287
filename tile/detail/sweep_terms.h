#pragma once

#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "tile/blend_variant.h"

namespace tessmo {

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

// Whether two coordinates' terms are the same and sound. Terms are positive
// and finite, so equal values have equal bits.
inline bool SameTerms(const AxisTerms& a, const AxisTerms& b) {
  return !a.faulty && !b.faulty && a.near_term == b.near_term && a.far_term == b.far_term;
}

// What one column (or row) gives every pixel on it in a blend along its axis
// alone: the weights T1 / S and T2 / S, S = T1 + T2 as stored, or the first
// fault a pixel there meets (its distance's, its terms', S's), kept to be
// raised there.
struct PairWeights {
  std::exception_ptr fault;
  double near_weight = 0.0;  // Real6 values, which doubles hold exactly
  double far_weight = 0.0;
};

// Every coordinate's PairWeights along one axis, and for each coordinate the
// first faulty one at or past it (weights.size() if none).
struct OneAxisWeights {
  std::vector<PairWeights> weights;
  std::vector<int> next_faulty;
};

// The powers of every column and row of a picture, the coefficient taken once:
// what SweepTables holds. Read-only once made, so any number of blenders may
// share it.
struct SweepTerms {
  SweepTerms(std::int16_t width, std::int16_t height, std::int32_t coefficient);

  std::vector<AxisTerms> columns;
  std::vector<AxisTerms> rows;
  // The rows' estimates again, each in one run, for the vector loops.
  std::vector<double> row_near_estimates;
  std::vector<double> row_far_estimates;
  // For each row, the first faulty row at or below it (rows.size() if none).
  std::vector<int> next_faulty_row;

  // The columns' PairWeights for BlendAxis::kX, the rows' for kY. Made from
  // the terms at the first call, on whichever thread makes it, so that the
  // blend of both axes never pays for them.
  const OneAxisWeights& AlongOneAxis(BlendAxis axis) const;

 private:
  struct MadeOnce {
    std::once_flag made;
    OneAxisWeights weights;
  };
  mutable MadeOnce along_columns_;
  mutable MadeOnce along_rows_;
};

// Whether no pixel of a width x height sweep of `axis` with these terms can
// fault: at least 2 x 2 (the sweeps that make pixels in any order take both
// halves of both sides), every term there, and no S that could overflow when
// stored; along one axis, no fault of that axis's PairWeights. Such a sweep
// may make its pixels in any order.
bool NoPixelCanFault(const SweepTerms& terms, std::int16_t width, std::int16_t height, BlendAxis axis);

}  // namespace tessmo
