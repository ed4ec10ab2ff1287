#include "tile/detail/table_blender.h"

#include <algorithm>

#include "tile/detail/store_decision.h"

namespace tessmo {

void SettleOpenWeights(std::uint8_t open, const AxisTerms& column, const AxisTerms& row, long double t1_plus_t2,
                       double sum, const WeightRuns& w, std::size_t i) {
  const long double s = open == kSumUndecided ? SumOfTerms(t1_plus_t2, row.near_term, row.far_term) : sum;
  if (open & (kSumUndecided | kW1Undecided)) w.w1[i] = Weight(column.near_term, s);
  if (open & (kSumUndecided | kW2Undecided)) w.w2[i] = Weight(column.far_term, s);
  if (open & (kSumUndecided | kW3Undecided)) w.w3[i] = Weight(row.near_term, s);
  if (open & (kSumUndecided | kW4Undecided)) w.w4[i] = Weight(row.far_term, s);
}

TableBlender::TableBlender(const SweepTerms& terms, InstructionSet instructions, BlendAxis axis)
    : terms_(terms),
      kernels_(KernelsFor(instructions)),
      axis_(axis),
      w1_(terms.rows.size()),
      w2_(terms.rows.size()),
      w3_(terms.rows.size()),
      w4_(terms.rows.size()),
      sums_(terms.rows.size()),
      undecided_(terms.rows.size()) {
  if (axis == BlendAxis::kBoth) return;
  along_ = &terms.AlongOneAxis(axis);
  // Along y every column has the rows' weights, along x only w1 and w2 change.
  if (axis == BlendAxis::kY) {
    for (std::size_t y = 0; y < terms.rows.size(); ++y) {
      w3_[y] = along_->weights[y].near_weight;
      w4_[y] = along_->weights[y].far_weight;
    }
  }
}

// Along x the column's weights on all its rows; along y the rows' own, which
// only tell where the first fault lies.
void TableBlender::BeginColumnAlongOneAxis(int x, int first_y, int last_y) {
  if (axis_ == BlendAxis::kY) {
    if (first_y > last_y) return;
    const int next = along_->next_faulty[static_cast<std::size_t>(first_y)];
    if (next <= last_y) fault_row_ = next;
    return;
  }
  column_pair_ = &along_->weights[static_cast<std::size_t>(x)];
  if (column_pair_->fault) {
    fault_row_ = first_y;
    return;
  }
  for (int y = first_y; y <= last_y; ++y) {
    w1_[static_cast<std::size_t>(y)] = column_pair_->near_weight;
    w2_[static_cast<std::size_t>(y)] = column_pair_->far_weight;
  }
}

void TableBlender::BeginColumn(int x, const Pass&, int first_y, int last_y) {
  column_ = &terms_.columns[static_cast<std::size_t>(x)];
  fault_row_ = kNoFault;
  sum_fault_ = nullptr;
  if (along_ != nullptr) {
    BeginColumnAlongOneAxis(x, first_y, last_y);
    return;
  }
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
    const int end = first_y > last_y ? first_y : std::min(last_y + 1, terms_.next_faulty_row[static_cast<std::size_t>(first_y)]);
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
    int left = end > first_y ? kernels_.decide_weights(estimates, terms_.row_near_estimates.data() + at,
                                                             terms_.row_far_estimates.data() + at, end - first_y,
                                                             WeightsFrom(first_y), sums_.data() + at,
                                                             undecided_.data() + at)
                                   : 0;
    for (y = first_y; left > 0 && y < end; ++y) {
      const auto r = static_cast<std::size_t>(y);
      const std::uint8_t open = undecided_[r];
      if (open == 0) continue;
      --left;
      SettleOpenWeights(open, *column_, terms_.rows[r], t1_plus_t2, sums_[r], WeightsFrom(0), r);
    }
    if (end <= last_y) fault_row_ = end;
  } catch (const EMathError&) {
    fault_row_ = y;
    sum_fault_ = std::current_exception();
  }
}

// In the literal order: DistX, DistY, the column's terms, the row's, then S;
// along one axis the PairWeights keep the first of theirs.
void TableBlender::RaiseFault(std::size_t y) const {
  if (axis_ == BlendAxis::kX) std::rethrow_exception(column_pair_->fault);
  if (axis_ == BlendAxis::kY) std::rethrow_exception(along_->weights[y].fault);
  const AxisTerms& row = terms_.rows[y];
  for (const std::exception_ptr& fault :
       {column_->distance_fault, row.distance_fault, column_->term_fault, row.term_fault, sum_fault_}) {
    if (fault) std::rethrow_exception(fault);
  }
  std::terminate();  // unreachable: a fault row holds its fault
}

}  // namespace tessmo
