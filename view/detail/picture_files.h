#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "formats/tile_format.h"

namespace tessmo {

// The pictures the viewer opens and the tiles it saves, through the same
// readers and writers as tessmo-tile. Failures raise the system's errors.
QImage LoadPictureFile(const QString& file_name);
void SaveTileFile(const QImage& tile, const QString& file_name);

// The format a tile of the picture in `file_name` is saved in first: the
// picture's own (by its content, as it was read) where a tile can be written
// in it, else PNG.
TileFormat SaveFormatOf(const QString& file_name);

// Dialog filters ("PNG (*.png)").
QStringList OpenFilters();
QStringList SaveFilters();
QString SaveFilterOf(TileFormat format);
// The file name with the filter's first extension added when it has none.
QString WithFilterExtension(const QString& file_name, const QString& filter);

}  // namespace tessmo
