/*
 * Turns tile methods and axes into words and back, and a choice into the engine's blend variant;
 * lookups compare against the writing functions, so each spelling stands in one place.
 */
#include "methods/tile_method.h"

namespace tessmo {

namespace {

// Matches exactly, case included; a value missing from the array is never found.
template <class Value, std::size_t kCount>
std::optional<Value> Named(std::string_view word, const std::array<Value, kCount>& values, const char* (*word_of)(Value)) {
  for (const Value value : values)
    if (word == word_of(value)) return value;
  return std::nullopt;
}

}  // namespace

const char* MethodWord(TileMethod method) {
  switch (method) {
    case TileMethod::kBlend: return "blend";
    case TileMethod::kBlendWrap: return "blend-wrap";
    case TileMethod::kPeriodic: return "periodic";
  }
  return "";
}

const char* AxisWord(TileAxis axis) {
  switch (axis) {
    case TileAxis::kBoth: return "both";
    case TileAxis::kX: return "x";
    case TileAxis::kY: return "y";
  }
  return "";
}

std::optional<TileMethod> MethodNamed(std::string_view word) { return Named(word, kTileMethods, MethodWord); }

std::optional<TileAxis> AxisNamed(std::string_view word) { return Named(word, kTileAxes, AxisWord); }

BlendVariant BlendVariantOf(const MethodChoice& choice) {
  // Returns before the axis is read: periodic along kX gives the same default variant as along
  // kBoth.
  if (choice.method == TileMethod::kPeriodic) return {};
  BlendVariant variant;
  variant.wrap = choice.method == TileMethod::kBlendWrap;
  switch (choice.axis) {
    case TileAxis::kBoth: variant.axis = BlendAxis::kBoth; break;
    case TileAxis::kX: variant.axis = BlendAxis::kX; break;
    case TileAxis::kY: variant.axis = BlendAxis::kY; break;
  }
  return variant;
}

// A method added later counts as a blend here and in KeepsSixteenBits until both tests change.
bool TakesCoefficient(TileMethod method) { return method != TileMethod::kPeriodic; }

bool KeepsSixteenBits(TileMethod method) { return method == TileMethod::kPeriodic; }

}  // namespace tessmo
