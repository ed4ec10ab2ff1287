#pragma once

#include <cstdint>
#include <memory>

namespace tessmo {

struct SweepTerms;

// The powers of every column and row of a picture of one size for one
// coefficient: what every fast sweep computes before its first pixel. Made
// once by a caller that asks SweepFinishesRowsEarly and then sweeps.
// Read-only once made, so any number of sweeps may share them.
class SweepTables {
 public:
  SweepTables(std::int16_t width, std::int16_t height, std::int32_t coefficient);
  ~SweepTables();
  SweepTables(SweepTables&&) noexcept;
  SweepTables& operator=(SweepTables&&) noexcept;

  // What the engine reads of them.
  const SweepTerms& Terms() const { return *terms_; }

 private:
  std::unique_ptr<SweepTerms> terms_;
};

}  // namespace tessmo
