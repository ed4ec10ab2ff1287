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

// A column's (or row's) share of a blend along its axis, as
// BlendPixelOnOneAxis computes it from the same terms.
PairWeights PairWeightsOf(const AxisTerms& t) {
  PairWeights pair;
  pair.fault = t.distance_fault ? t.distance_fault : t.term_fault;
  if (pair.fault) return pair;
  try {
    const long double s = StoredValue(Add(t.near_term, t.far_term));
    pair.near_weight = Weight(t.near_term, s);
    pair.far_weight = Weight(t.far_term, s);
  } catch (const EMathError&) {
    pair.fault = std::current_exception();
  }
  return pair;
}

OneAxisWeights OneAxisWeightsOf(const std::vector<AxisTerms>& table) {
  OneAxisWeights along;
  along.weights.resize(table.size());
  // A coordinate and its mirror across the centre usually share their terms:
  // those past the centre take the mirror's weights where they do.
  const int half = static_cast<int>(table.size()) / 2;
  for (std::size_t c = 0; c < table.size(); ++c) {
    const int mirror = 2 * half - static_cast<int>(c);
    const bool shares =
        mirror >= 0 && mirror < static_cast<int>(c) && SameTerms(table[c], table[static_cast<std::size_t>(mirror)]);
    along.weights[c] = shares ? along.weights[static_cast<std::size_t>(mirror)] : PairWeightsOf(table[c]);
  }
  along.next_faulty.resize(table.size());
  int next = static_cast<int>(table.size());
  for (std::size_t c = table.size(); c-- > 0;) {
    if (along.weights[c].fault) next = static_cast<int>(c);
    along.next_faulty[c] = next;
  }
  return along;
}

}  // namespace

const OneAxisWeights& SweepTerms::AlongOneAxis(BlendAxis axis) const {
  MadeOnce& along = axis == BlendAxis::kX ? along_columns_ : along_rows_;
  std::call_once(along.made, [&] { along.weights = OneAxisWeightsOf(axis == BlendAxis::kX ? columns : rows); });
  return along.weights;
}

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

bool NoPixelCanFault(const SweepTerms& terms, std::int16_t width, std::int16_t height, BlendAxis axis) {
  if (width < 2 || height < 2) return false;
  if (axis != BlendAxis::kBoth) {
    // A weight T / S lies in 0 .. 1 and a channel sum below 256: only S and what comes before it can fault.
    return terms.AlongOneAxis(axis).next_faulty[0] >= (axis == BlendAxis::kX ? width : height);
  }
  const std::optional<long double> columns = LargestTermPair(terms.columns, width);
  const std::optional<long double> rows = LargestTermPair(terms.rows, height);
  return columns && rows && *columns + *rows <= kSafeSum;
}

}  // namespace tessmo
