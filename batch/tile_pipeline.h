#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QImage>

#include "tile/seam_measure.h"
#include "batch/command_line.h"
#include "batch/tile_jobs.h"

namespace tessmo {

struct PictureSeams {
  int width = 0;
  int height = 0;
  SeamMeasure seams;
};

struct TileFigures {
  PictureSeams before;  // of the picture read
  SeamMeasure after;    // of its tile
};

// Called with the share done, 0 to 100, over every sweep a tile takes.
using TileProgress = std::function<void(std::int32_t)>;

// The picture `input` names, or standard input's for "-" (by content).
QImage ReadInput(const std::string& input);

// Reads the job's input, makes its tile (its alpha, if any, blended as a
// colour channel in a sweep of its own) and writes it to the job's output.
// Seams are measured only when `measure` is set.
TileFigures MakeTile(const TileJob& job, const TileOptions& options, const TileProgress& progress, bool measure);

PictureSeams MeasurePicture(const std::string& input);

}  // namespace tessmo
