#include "tile/detail/sweep_terms.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "tile/detail/blend_terms.h"
#include "tile/detail/sweep_pass.h"

namespace tessmo {

namespace {

std::vector<AxisTerms> AxisTable(std::int16_t size, std::int16_t half, Real6 curve_k) {
  // A surface of width 0 still has its centre column 0.
  const int count = std::max<int>(size, half + 1);
  std::vector<AxisTerms> table(static_cast<std::size_t>(count));
  // Terms depend on the limited distance alone, which mirrored coordinates
  // and those limited alike share: each is computed once, for the first
  // coordinate that has it.
  std::unordered_map<Real6Bits, std::size_t> first_with;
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
    const Real6 limited = LimitDistance(distance);
    const auto [earlier, first] = first_with.try_emplace(limited.Bits(), static_cast<std::size_t>(coord));
    if (!first) {
      const AxisTerms& same = table[earlier->second];
      entry.term_fault = same.term_fault;
      entry.near_term = same.near_term;
      entry.far_term = same.far_term;
      entry.near_estimate = same.near_estimate;
      entry.far_estimate = same.far_estimate;
      entry.faulty = same.faulty;
      continue;
    }
    try {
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

// Terms summing to this or less cannot make S overflow when stored: three
// extended roundings and the store's own stay far below 2^127.
constexpr long double kSafeSum = 0x1.ep126L;

// The largest T1 + T2 (or T3 + T4) of the first `size` entries, none if
// one of them is faulty.
std::optional<long double> LargestTermPair(const std::vector<AxisTerms>& table, int size) {
  long double largest = 0.0L;
  for (int c = 0; c < size; ++c) {
    const AxisTerms& t = table[static_cast<std::size_t>(c)];
    if (t.faulty) return std::nullopt;
    largest = std::max(largest, t.near_term + t.far_term);
  }
  return largest;
}

}  // namespace

SweepTerms::SweepTerms(std::int16_t width, std::int16_t height, std::int32_t coefficient) {
  const Real6 curve_k = CurveK(coefficient);
  columns = AxisTable(width, static_cast<std::int16_t>(width / 2), curve_k);
  rows = AxisTable(height, static_cast<std::int16_t>(height / 2), curve_k);
  next_faulty_row.resize(rows.size());
  int next = static_cast<int>(rows.size());
  for (std::size_t y = rows.size(); y-- > 0;) {
    if (rows[y].faulty) next = static_cast<int>(y);
    next_faulty_row[y] = next;
  }
  for (const AxisTerms& row : rows) {
    row_near_estimates.push_back(row.near_estimate);
    row_far_estimates.push_back(row.far_estimate);
  }
}

bool NoPixelCanFault(const SweepTerms& terms, std::int16_t width, std::int16_t height) {
  if (width < 2 || height < 2) return false;
  const std::optional<long double> columns = LargestTermPair(terms.columns, width);
  const std::optional<long double> rows = LargestTermPair(terms.rows, height);
  return columns && rows && *columns + *rows <= kSafeSum;
}

}  // namespace tessmo
