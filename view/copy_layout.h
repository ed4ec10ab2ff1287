#pragma once

#include <vector>

#include <QRect>
#include <QSize>

namespace tessmo {

// One piece of the repeated picture: `source` pixels of the one picture shown
// at `target` in the content (the N x N copies), both of the same size.
struct CopyPiece {
  QRect source;
  QRect target;
};

// The pixels a view rolled by half a picture shows at 0 are those of the
// picture at half its size (truncated), so its wrap edges meet in the middle.
inline QPoint HalfRoll(QSize picture) { return {picture.width() / 2, picture.height() / 2}; }

// The pieces that cover `visible` (content coordinates) of `repeat` x `repeat`
// copies of a picture of `picture` pixels, rolled by HalfRoll() when
// `half_offset`. Only what lies inside `visible` is named, so a large picture is
// never drawn whole to show a corner of it.
std::vector<CopyPiece> CopyPieces(QSize picture, int repeat, bool half_offset, QRect visible);

}  // namespace tessmo
