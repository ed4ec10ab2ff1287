#pragma once

#include <string>

#include <QByteArray>
#include <QImage>

namespace tessmo {

// Reads the picture in the file `file_name`. Names whose extension is BMP, ICO
// or WMF go through LoadPicture exactly as the window opens them (same checks,
// same messages; an icon or a metafile raises "not a bitmap"); every other
// file is read by its content through Qt's readers (a GIF gives its first
// frame). The result is Format_RGB32, or Format_ARGB32 with straight alpha
// for a picture with transparency (a pixel that is not opaque); wider channels are reduced to 8 bits and
// grey or paletted pictures become RGB. A picture of more pixels than
// kMaxDecodedPixels, or sides beyond kMaxPictureSide, is refused before it is
// decoded.
QImage ReadPicture(const std::string& file_name);

// The same for bytes that have no name (standard input), by content only;
// `name` stands for them in messages.
QImage ReadPictureBytes(const QByteArray& bytes, const std::string& name);

// Whether ReadPicture leaves `file_name` to the project's own loader.
bool ReadByOwnLoader(const std::string& file_name);

}  // namespace tessmo
