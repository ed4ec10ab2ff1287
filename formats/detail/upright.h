#pragma once

#include "formats/decoded_picture.h"
#include "formats/detail/exif_orientation.h"

namespace tessmo {

// Turns `picture`, stored as `orientation` says, the way it is meant to be
// seen. Mirrors and the half turn work in place; a quarter turn or a
// transposition needs a second picture for the time it takes.
void TurnUpright(DecodedPicture& picture, Orientation orientation);

}  // namespace tessmo
