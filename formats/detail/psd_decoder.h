#pragma once

#include <string>

#include "formats/decoded_picture.h"
#include "formats/detail/picture_bytes.h"

namespace tessmo {

bool IsPsd(PictureBytes bytes);

// The flattened composite of the Photoshop file in `bytes` (PSD or PSB),
// its layers left alone: RGB or grey, with the first extra channel as alpha,
// of 8 or 16 bits, raw or PackBits; samples as stored (a composite Photoshop
// blended over white stays so). The ICC profile is image resource 1039's.
// Other colour modes, depths and compressions raise the bad-picture message
// naming the kind; so does a file that ends early or damaged run-length data.
DecodedPicture DecodePsd(PictureBytes bytes, const std::string& name);

}  // namespace tessmo
