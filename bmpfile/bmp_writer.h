#pragma once

#include <cstdint>
#include <string>

#include "fileout/byte_sink.h"
#include "fileout/replace_file.h"
#include "tile/pixel_surface.h"

namespace tessmo {

class PackedSurface;

// Creates or replaces file_name with the W x H picture of source as an
// uncompressed 24-bit BMP, through ReplaceFile: a failure leaves an existing
// file as it was. Each pixel is read once, in file order (bottom row first,
// left to right); positions beyond source read as white. Any failure of the
// creation, a write, the close or the rename raises EInOutError.
// A negative W or H counts as 0, as MemorySurface takes it. `sync` as for
// ReplaceFile.
void WriteBmp24(const std::string& file_name, std::int16_t W, std::int16_t H, const PixelSurface& source,
                ReplaceSync sync = ReplaceSync::kBeforeRename);

// The bytes of such a file, for a writer that must know them first.
std::uint64_t BmpFileSize(std::int16_t W, std::int16_t H);

// The same bytes, into any sink.
void WriteBmp24(ByteSink& sink, std::int16_t W, std::int16_t H, const PixelSurface& source);

// The same bytes for a picture whose rows already hold them: each row goes to
// the file as it lies, its padding added.
void WriteBmp24(const std::string& file_name, const PackedSurface& source, ReplaceSync sync = ReplaceSync::kBeforeRename);
void WriteBmp24(ByteSink& sink, const PackedSurface& source);

}  // namespace tessmo
