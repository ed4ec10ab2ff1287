#pragma once

#include <optional>
#include <string>

#include "formats/decoded_picture.h"
#include "formats/detail/picture_bytes.h"

namespace tessmo {

// The picture in `bytes` through Qt's readers, for what no decoder here
// reads (PPM/PGM/PBM, XPM, a BMP or an icon under another name, the TIFF
// kinds libtiff's readers leave). `format` names Qt's reader, or is null to
// let the content decide, in which case a format decoded here is never
// handed to Qt. The size is checked from the header first; nothing Qt says
// reaches standard error; a read Qt fails raises the bad-picture message
// naming `name`, saying the data is damaged, or when `unread_kind` is given
// that this kind of file is not supported. nullopt when no reader of Qt's
// recognises the content.
std::optional<DecodedPicture> DecodeWithQtReader(PictureBytes bytes, const std::string& name, const char* format,
                                                 const char* unread_kind = nullptr);

}  // namespace tessmo
