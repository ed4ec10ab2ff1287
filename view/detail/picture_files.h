#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "formats/read_picture.h"
#include "formats/tile_format.h"

namespace tessmo {

// The pictures the viewer opens and the tiles it saves, through the same
// readers and writers as tessmo-tile. Failures raise the system's errors.
// The picture with its file's ICC profile.
ProfiledImage LoadPictureFile(const QString& file_name);
// The tile with the profile of the picture it was made of, where the format
// holds one.
void SaveTileFile(const QImage& tile, const std::vector<std::uint8_t>& icc_profile, const QString& file_name);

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
