#pragma once

#include <QImage>
#include <QSize>

namespace tessmo {

// A Format_RGB32 image of `size` whose pixels are left unset; null when there
// is no memory for it. Its lines lie an odd number of cache lines apart, so
// that a column spreads over every cache set, and a large one lies on huge
// pages, so that a column's step of a line per pixel does not miss the
// address cache at every pixel. The memory of the last large image released
// is kept for the next one of the same size: first touches of fresh memory
// cost far more than the writes themselves.
QImage NewBitmapImage(QSize size);

}  // namespace tessmo
