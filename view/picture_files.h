#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace tessmo {

// The pictures the viewer opens and the tiles it saves, through the same
// readers and writers as tessmo-tile. Failures raise the system's errors.
QImage LoadPictureFile(const QString& file_name);
void SaveTileFile(const QImage& tile, const QString& file_name);

// Dialog filters ("PNG (*.png)"); the first of the save filters is the default.
QStringList OpenFilters();
QStringList SaveFilters();
// The file name with the filter's first extension added when it has none.
QString WithFilterExtension(const QString& file_name, const QString& filter);

}  // namespace tessmo
