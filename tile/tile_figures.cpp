/*
 * Measures the seams and edges of a picture, then of the tile made from it, and words the figures
 * as one line of text. MeasureSource has to run before the tile overwrites the picture's memory;
 * MeasureTile then needs only those stored figures and the tile's pixels.
 */
#include "tile/tile_figures.h"

namespace tessmo {

SourceFigures MeasureSource(const PixelSurface& source) { return {MeasureSeams(source), MeasureSourceEdges(source)}; }

TileFigures MeasureTile(const SourceFigures& source, const PixelSurface& tile) {
  const SeamMeasure seams = MeasureSeams(tile);
  // The source figures are copied into the result, so FiguresText can give before and after
  // without the picture.
  return {source, seams, DetailOf(source.seams, seams), EdgesAgainst(source.edges, tile)};
}

std::string FiguresText(const SourceFigures& source) {
  return "seam x " + source.seams.x.Text() + ", y " + source.seams.y.Text() + ", edges " + source.edges.Before().Text();
}

std::string FiguresText(const TileFigures& tile) {
  const SeamMeasure& before = tile.source.seams;
  return "seam x " + before.x.Text() + " -> " + tile.seams.x.Text() + ", y " + before.y.Text() + " -> " +
         tile.seams.y.Text() + ", detail " + tile.detail.Text() + ", edges " + tile.EdgesBefore().Text() + " -> " +
         tile.edges.Text();
}

}  // namespace tessmo
