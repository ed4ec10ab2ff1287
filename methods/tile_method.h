#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "periodic/periodic_tile.h"
#include "tile/blend_variant.h"

namespace tessmo {

// How a tile is made: the blend as the window makes it; the same blend with
// a partner past the picture read across the wrap instead of as white; the
// periodic component of the periodic-plus-smooth decomposition.
enum class TileMethod { kBlend, kBlendWrap, kPeriodic };

inline constexpr std::array kTileMethods{TileMethod::kBlend, TileMethod::kBlendWrap, TileMethod::kPeriodic};
inline constexpr std::array kTileAxes{TileAxis::kBoth, TileAxis::kX, TileAxis::kY};

// A method and the wraps it makes meet.
struct MethodChoice {
  TileMethod method = TileMethod::kBlend;
  TileAxis axis = TileAxis::kBoth;

  bool operator==(const MethodChoice&) const = default;
};

// The words the command line, the settings and the report use: "blend",
// "blend-wrap", "periodic"; "both", "x", "y".
const char* MethodWord(TileMethod method);
const char* AxisWord(TileAxis axis);
// The method or axis a word names; nothing for any other word.
std::optional<TileMethod> MethodNamed(std::string_view word);
std::optional<TileAxis> AxisNamed(std::string_view word);

// The engine's blend for a blend method and its axis (a periodic choice
// has none: the window's blend).
BlendVariant BlendVariantOf(const MethodChoice& choice);

// Whether the mixing curve's coefficient shapes the tile: only the blends.
bool TakesCoefficient(TileMethod method);
// Whether the tile may keep samples of more than 8 bits: the blends' exact
// arithmetic is on 8-bit channels.
bool KeepsSixteenBits(TileMethod method);

}  // namespace tessmo
