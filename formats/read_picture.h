#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>

#include "formats/decoded_picture.h"

namespace tessmo {

// Decodes the picture in the file `file_name` whole: its samples as the
// file holds them (grey or colour, with or without alpha, 8 or 16 bits),
// upright, straight alpha, and its ICC profile (see DecodedPicture).
// Names whose extension is BMP, ICO or WMF go through LoadPicture exactly as
// the window opens them (same checks, same messages; an icon or a metafile
// raises "not a bitmap") and come as 8-bit RGB. Every other file is read by
// its content: PNG, JPEG, GIF (its first frame), WebP, TIFF, PSD and TGA by
// the decoders of this library, anything else Qt reads (PPM, PGM, XPM...)
// through Qt. A picture of more pixels than kMaxDecodedPixels, or sides
// beyond kMaxPictureSide, is refused from its header. A picture whose data
// ends early or does not decode raises EInvalidGraphic with the bad-picture
// message naming the file and saying why; no decoder's own words reach
// standard error.
DecodedPicture DecodePicture(const std::string& file_name);

// The same for bytes that have no name (standard input), by content only;
// `name` stands for them in messages.
DecodedPicture DecodePictureBytes(const QByteArray& bytes, const std::string& name);

// The picture in `file_name` as the viewer shows it, through DecodePicture:
// Format_RGB32, or Format_ARGB32 with straight alpha for a picture with
// transparency (a pixel that is not opaque), 8 bits a channel (wider
// channels to the nearest value), grey and paletted pictures as RGB. BMP,
// ICO and WMF names give LoadPicture's bitmap itself.
QImage ReadPicture(const std::string& file_name);
// ReadPicture's image with the ICC profile the file holds, as its bytes
// (none for BMP, ICO and WMF), for a tile saved in the picture's colours.
struct ProfiledImage {
  QImage image;
  std::vector<std::uint8_t> icc_profile;
};
ProfiledImage ReadProfiledPicture(const std::string& file_name);

// The same for bytes without a name, as DecodePictureBytes reads them.
QImage ReadPictureBytes(const QByteArray& bytes, const std::string& name);

// Whether ReadPicture leaves `file_name` to the project's own loader.
bool ReadByOwnLoader(const std::string& file_name);

}  // namespace tessmo
