#include "formats/read_picture.h"

#include <utility>

#include <new>
#include <optional>

#include "formats/detail/gif_decoder.h"
#include "formats/detail/image_picture.h"
#include "formats/detail/jpeg_decoder.h"
#include "formats/detail/picture_bytes.h"
#include "formats/detail/png_decoder.h"
#include "formats/detail/psd_decoder.h"
#include "formats/detail/qt_decoder.h"
#include "formats/detail/shown_image.h"
#include "formats/detail/tga_decoder.h"
#include "formats/detail/tiff_decoder.h"
#include "formats/detail/webp_decoder.h"
#include "formats/engine_sources.h"
#include "formats/format_error.h"
#include "picture/out_of_memory.h"
#include "picture/picture_extension.h"
#include "picture/picture_file.h"
#include "picture/picture_loader.h"

namespace tessmo {

namespace {

// The decoders that know their format by its signature, tried in turn.
struct SignedFormat {
  bool (*is)(PictureBytes);
  DecodedPicture (*decode)(PictureBytes, const std::string&);
};
constexpr SignedFormat kSignedFormats[] = {
    {IsPng, DecodePng}, {IsJpeg, DecodeJpeg}, {IsGif, DecodeGif}, {IsWebp, DecodeWebp},
    {IsTiff, DecodeTiff}, {IsPsd, DecodePsd},
};

DecodedPicture DecodeByContent(PictureBytes bytes, const std::string& name) {
  for (const SignedFormat& format : kSignedFormats) {
    if (format.is(bytes)) return format.decode(bytes, name);
  }
  // TGA has no signature: after every format that has one, and before Qt,
  // whose icon reader would claim a TGA header.
  if (LooksLikeTga(bytes)) return DecodeTga(bytes, name);
  std::optional<DecodedPicture> picture = DecodeWithQtReader(bytes, name, nullptr);
  if (!picture) RaiseUnrecognisedPicture(name);
  return std::move(*picture);
}

PictureBytes BytesOf(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The file's bytes, opened as the own loader opens files, so that a missing
// file or a folder fails with the same message.
QByteArray FileBytes(const std::string& file_name) {
  const PictureFile file(file_name);
  return file.ReadPrefix(file.Size());
}

}  // namespace

bool ReadByOwnLoader(const std::string& file_name) {
  const std::string extension = PictureExtension(file_name);
  return extension == "BMP" || extension == "ICO" || extension == "WMF";
}

DecodedPicture DecodePicture(const std::string& file_name) {
  try {
    // Plain bitmaps from their file's rows, as tessmo-tile's sweep reads them.
    if (ReadByOwnLoader(file_name)) return PictureOfPacked(LoadPicturePacked(file_name));
    return DecodePictureBytes(FileBytes(file_name), file_name);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

DecodedPicture DecodePictureBytes(const QByteArray& bytes, const std::string& name) {
  try {
    return DecodeByContent(BytesOf(bytes), name);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

QImage ReadPicture(const std::string& file_name) { return ReadProfiledPicture(file_name).image; }

ProfiledImage ReadProfiledPicture(const std::string& file_name) {
  try {
    if (ReadByOwnLoader(file_name)) return {LoadPicture(file_name).Bitmap(), {}};
    DecodedPicture picture = DecodePicture(file_name);
    std::vector<std::uint8_t> profile = picture.TakeIccProfile();
    return {ToShownImage(std::move(picture)), std::move(profile)};
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

QImage ReadPictureBytes(const QByteArray& bytes, const std::string& name) {
  try {
    return ToShownImage(DecodePictureBytes(bytes, name));
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

}  // namespace tessmo
