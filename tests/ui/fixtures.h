#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QString>

#include "tests/support/test_pictures.h"
#include "tile/memory_surface.h"

using tessmo::test::PatternSurface;

// Writes `surface` as a 24-bit BMP through the writer the program itself uses.
void WriteBmpFixture(const QString& file_name, const tessmo::PixelSurface& surface);

// An icon of the given size, written through Qt's ico plugin.
void WriteIconFixture(const QString& file_name, int width, int height);

// The tile the engine makes of `source` at `coefficient`, computed without any window.
tessmo::MemorySurface ReferenceTile(const tessmo::PixelSurface& source, std::int32_t coefficient);

// `image` (any format) as a surface, for comparisons.
tessmo::MemorySurface SurfaceOf(const QImage& image);

// The first position where the two differ, as text; empty when they are equal.
QString FirstDifference(const tessmo::PixelSurface& actual, const tessmo::PixelSurface& expected);
