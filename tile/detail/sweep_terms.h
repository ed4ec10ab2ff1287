#pragma once

#include <cstdint>
#include <exception>
#include <vector>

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
};

// Whether no pixel of a width x height sweep with these terms can fault: at
// least 2 x 2, every term there, and no S that could overflow when stored.
// Such a sweep may make its pixels in any order.
bool NoPixelCanFault(const SweepTerms& terms, std::int16_t width, std::int16_t height);

}  // namespace tessmo
