/*
 * Builds the terms once and owns them through a unique_ptr, so a moved-from table has none and
 * Terms() must not be called on it.
 */
#include "tile/sweep_tables.h"

#include "tile/detail/sweep_terms.h"

namespace tessmo {

SweepTables::SweepTables(std::int16_t width, std::int16_t height, std::int32_t coefficient)
    : terms_(std::make_unique<SweepTerms>(width, height, coefficient)) {}

// Defaulted here because unique_ptr needs the complete SweepTerms to delete it.
SweepTables::~SweepTables() = default;
SweepTables::SweepTables(SweepTables&&) noexcept = default;
SweepTables& SweepTables::operator=(SweepTables&&) noexcept = default;

}  // namespace tessmo
