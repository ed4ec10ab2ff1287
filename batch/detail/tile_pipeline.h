#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QImage>

#include "batch/detail/command_line.h"
#include "batch/detail/tile_jobs.h"
#include "tile/tile_figures.h"

namespace tessmo {

// What a report says of a tile: the picture's size, the bits a channel the
// tile was written with, and its figures where they were measured.
struct MadeTile {
  int width = 0;
  int height = 0;
  int depth = 8;
  TileFigures figures;
};

// A picture measured alone.
struct MeasuredPicture {
  int width = 0;
  int height = 0;
  SourceFigures figures;
};

// Called with the share done, 0 to 100, over every sweep a tile takes.
using TileProgress = std::function<void(std::int32_t)>;

// The picture `input` names, or standard input's for "-" (by content).
QImage ReadInput(const std::string& input);

// Reads the job's input, makes its tile by the options' method and writes
// it to the job's output: for the blends, the colours swept and the alpha,
// if any, in a sweep of its own, in 8 bits; for periodic, every channel of
// the samples as decoded, in the depth TileDepth gives. The figures, on the
// colours in 8 bits, are measured only when `measure` is set.
MadeTile MakeTile(const TileJob& job, const TileOptions& options, const TileProgress& progress, bool measure);

MeasuredPicture MeasurePicture(const std::string& input);

}  // namespace tessmo
