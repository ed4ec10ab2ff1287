#pragma once

#include <string>

namespace tessmo {

enum class TileFormat { Bmp, Png, Tiff, Webp, Jpeg };

// The format an output file's extension asks for, case-insensitive: none or
// "bmp" the 24-bit BMP, "png", "tif"/"tiff", "webp", "jpg"/"jpeg". Any other
// extension raises EUnknownTileFormat naming it.
TileFormat TileFormatOfName(const std::string& file_name);

// The format `--format NAME` names, by the same words; raises EUnknownTileFormat.
TileFormat TileFormatNamed(const std::string& name);

// What comes after the last "." of the name without its folder, as typed;
// "" when there is none (a leading dot starts a name, not an extension).
std::string OutputExtension(const std::string& file_name);

// The name without its folder and extension, for patterns.
std::string NameStem(const std::string& file_name);

// Whether a picture is written in its own depth, 16 bits a sample
// included: PNG and TIFF (the others are written in 8 bits).
bool HoldsSixteenBits(TileFormat format);

// The lower-case word for the format ("png"), as Qt's writers know it.
const char* TileFormatWord(TileFormat format);

}  // namespace tessmo
