#pragma once

#include <string>

#include "tile/pixel_surface.h"
#include "tile/seam_measure.h"

namespace tessmo {

// What is measured of a picture before it is tiled: its seams, and what the
// edge figures need of it. Measured first, so that the tile may then be made
// over the picture's own memory.
struct SourceFigures {
  SeamMeasure seams;
  SourceEdges edges;
};

SourceFigures MeasureSource(const PixelSurface& source);

// A tile against its source: the seams of both, how much fine detail the
// tile keeps and the edges before (the source on the torus) and after.
struct TileFigures {
  SourceFigures source;
  SeamMeasure seams;  // the tile's
  FigureRatio detail;
  FigureRatio edges;

  FigureRatio EdgesBefore() const { return source.edges.Before(); }
};

// `tile` has the source's size.
TileFigures MeasureTile(const SourceFigures& source, const PixelSurface& tile);

// "seam x 3.41, y 2.95, edges 1.25": a picture alone.
std::string FiguresText(const SourceFigures& source);
// "seam x 9.40 -> 0.57, y 12.39 -> 0.57, detail 0.99, edges 1.25 -> 0.97".
std::string FiguresText(const TileFigures& tile);

}  // namespace tessmo
