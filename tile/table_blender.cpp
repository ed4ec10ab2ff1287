#include "tile/table_blender.h"

#include <algorithm>
#include <unordered_map>

#include "tile/store_decision.h"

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

}  // namespace

void SettleOpenWeights(std::uint8_t open, const AxisTerms& column, const AxisTerms& row, long double t1_plus_t2,
                       double sum, const WeightRuns& w, std::size_t i) {
  const long double s = open == kSumUndecided ? SumOfTerms(t1_plus_t2, row.near_term, row.far_term) : sum;
  if (open & (kSumUndecided | 1)) w.w1[i] = Weight(column.near_term, s);
  if (open & (kSumUndecided | 2)) w.w2[i] = Weight(column.far_term, s);
  if (open & (kSumUndecided | 4)) w.w3[i] = Weight(row.near_term, s);
  if (open & (kSumUndecided | 8)) w.w4[i] = Weight(row.far_term, s);
}

SweepTables::SweepTables(std::int16_t width, std::int16_t height, std::int32_t coefficient) {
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

TableBlender::TableBlender(const SweepTables& tables, InstructionSet instructions)
    : tables_(tables),
      kernels_(KernelsFor(instructions)),
      w1_(tables.rows.size()),
      w2_(tables.rows.size()),
      w3_(tables.rows.size()),
      w4_(tables.rows.size()),
      sums_(tables.rows.size()),
      undecided_(tables.rows.size()) {}

void TableBlender::BeginColumn(int x, const Pass&, int first_y, int last_y) {
  column_ = &tables_.columns[static_cast<std::size_t>(x)];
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
    // A row without its terms ends the column's weights there.
    const int end = first_y > last_y ? first_y : std::min(last_y + 1, tables_.next_faulty_row[static_cast<std::size_t>(first_y)]);
    // Doubles first, in units of each estimate's last place. S: three terms
    // rounded to doubles and two double additions, each at most half a unit
    // of a positive value no larger than the estimate, 2.5 units; the two
    // extended additions of the exact path at most 2^-12 units each: 2.51.
    // A weight, the term times 1/S for S as stored (which the estimate of S
    // gave exactly): the term's rounding to a double and the reciprocal's
    // each a relative 2^-53, at most 1 unit of the product each, the
    // multiplication half a unit, the exact path's extended division 2^-12
    // units: 2.51.
    static_assert(kEstimateUlps >= 3);
    const ColumnEstimates estimates{static_cast<double>(t1_plus_t2), column_->near_estimate, column_->far_estimate};
    const auto at = static_cast<std::size_t>(first_y);
    int left = end > first_y ? kernels_.decide_weights(estimates, tables_.row_near_estimates.data() + at,
                                                             tables_.row_far_estimates.data() + at, end - first_y,
                                                             WeightsFrom(first_y), sums_.data() + at,
                                                             undecided_.data() + at)
                                   : 0;
    for (y = first_y; left > 0 && y < end; ++y) {
      const auto r = static_cast<std::size_t>(y);
      const std::uint8_t open = undecided_[r];
      if (open == 0) continue;
      --left;
      SettleOpenWeights(open, *column_, tables_.rows[r], t1_plus_t2, sums_[r], WeightsFrom(0), r);
    }
    if (end <= last_y) fault_row_ = end;
  } catch (const EMathError&) {
    fault_row_ = y;
    sum_fault_ = std::current_exception();
  }
}

// In the literal order: DistX, DistY, the column's terms, the row's, then S.
void TableBlender::RaiseFault(const AxisTerms& row) const {
  for (const std::exception_ptr& fault :
       {column_->distance_fault, row.distance_fault, column_->term_fault, row.term_fault, sum_fault_}) {
    if (fault) std::rethrow_exception(fault);
  }
  std::terminate();  // unreachable: a fault row holds its fault
}

}  // namespace tessmo
