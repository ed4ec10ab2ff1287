#include "tile/table_blender.h"

#include <algorithm>

#include "tile/store_decision.h"

namespace tessmo {

namespace {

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

}  // namespace

SweepTables::SweepTables(std::int16_t width, std::int16_t height, std::int32_t coefficient) {
  const Real6 curve_k = CurveK(coefficient);
  columns = AxisTable(width, static_cast<std::int16_t>(width / 2), curve_k);
  rows = AxisTable(height, static_cast<std::int16_t>(height / 2), curve_k);
}

TableBlender::TableBlender(const SweepTables& tables) : tables_(tables), weights_(tables.rows.size()) {}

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
    const auto t1_plus_t2_estimate = static_cast<double>(t1_plus_t2);
    for (; y <= last_y; ++y) {
      const AxisTerms& row = tables_.rows[static_cast<std::size_t>(y)];
      if (row.faulty) {
        fault_row_ = y;
        return;
      }
      BlendWeights& w = weights_[static_cast<std::size_t>(y)];
      // Doubles first, in units of each estimate's last place. S: three terms
      // rounded to doubles and two double additions, each at most half a unit
      // of a positive value no larger than the estimate, 2.5 units; the two
      // extended additions of the exact path at most 2^-12 units each: 2.51.
      // A weight, divided by S as stored (which the estimate of S gave
      // exactly): the term's rounding to a double is a relative 2^-53, at
      // most 1 unit of the quotient, the division half a unit, the exact
      // path's extended division 2^-12: 1.51.
      static_assert(kEstimateUlps >= 3);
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

// In the literal order: DistX, DistY, the column's terms, the row's, then S.
void TableBlender::RaiseFault(const AxisTerms& row) const {
  for (const std::exception_ptr& fault :
       {column_->distance_fault, row.distance_fault, column_->term_fault, row.term_fault, sum_fault_}) {
    if (fault) std::rethrow_exception(fault);
  }
  std::terminate();  // unreachable: a fault row holds its fault
}

}  // namespace tessmo
