#pragma once

#include <cstdint>
#include <ostream>
#include <random>

#include "tile/memory_surface.h"

namespace tessmo::test {

inline TColor Grey(std::int32_t level) { return MakeColor(level, level, level); }

// Every pixel differs from its neighbours in each channel, so a swapped
// channel, a flipped row or a shifted column shows.
inline TColor PatternColor(int x, int y) {
  return MakeColor((x * 7 + y * 3 + 1) & 0xFF, (x * 13 + y * 29 + 2) & 0xFF, (x * 31 + y * 11 + 3) & 0xFF);
}

inline MemorySurface PatternSurface(std::int16_t w, std::int16_t h) {
  MemorySurface surface(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) surface.SetPixel(x, y, PatternColor(x, y));
  return surface;
}

// Every pixel from a fixed generator, so the picture is the same everywhere.
inline MemorySurface RandomPicture(std::int16_t w, std::int16_t h, std::uint32_t seed) {
  MemorySurface picture(w, h);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) picture.SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFFu));
  }
  return picture;
}

// Channels of 0, 128 and 255 only: channels of a pixel often repeat each
// other, and neighbours often match exactly.
inline MemorySurface ThreeLevelPicture(std::int16_t w, std::int16_t h, std::uint32_t seed) {
  MemorySurface picture(w, h);
  std::mt19937 random(seed);
  const std::int32_t levels[] = {0, 128, 255};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      picture.SetPixel(x, y, MakeColor(levels[random() % 3], levels[random() % 3], levels[random() % 3]));
    }
  }
  return picture;
}

enum class Content { kNoise, kGrey, kThreeLevels };

// A picture for a table row: its size, and what fills it.
struct PictureCase {
  const char* name;
  std::int16_t width, height;
  std::uint32_t seed;
  Content content = Content::kNoise;
};

inline void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

inline MemorySurface PictureOf(const PictureCase& c) {
  switch (c.content) {
    case Content::kGrey: return MemorySurface(c.width, c.height, Grey(128));
    case Content::kThreeLevels: return ThreeLevelPicture(c.width, c.height, c.seed);
    case Content::kNoise: break;
  }
  return RandomPicture(c.width, c.height, c.seed);
}

}  // namespace tessmo::test
