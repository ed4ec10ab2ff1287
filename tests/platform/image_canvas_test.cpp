// The window's canvas against the pixel-surface contract: its reads and
// writes reach the control's bitmap, whether the control has a picture, makes
// a white one, or shows one cell of a repeat.
#include <gtest/gtest.h>

#include <memory>

#include <QImage>

#include "picture/picture.h"
#include "platform/image_control.h"
#include "tests/support/case_name.h"
#include "tests/support/surface_contract.h"

namespace tessmo {
namespace {

using namespace test;

// `columns` x `rows` cells of the contract's size.
SurfaceKind CanvasKind(const char* name, int columns, int rows, bool with_bitmap) {
  return {name, [=] {
            auto control = std::make_shared<ImageControl>(nullptr);
            control->resize(kContractWidth * columns, kContractHeight * rows);
            control->SetRepeat(columns, rows);
            if (with_bitmap) {
              QImage white(kContractWidth, kContractHeight, QImage::Format_RGB32);
              white.fill(Qt::white);
              control->SetPicture(Picture::FromBitmap(std::move(white)));
            }
            return std::shared_ptr<PixelSurface>(control, &control->Canvas());
          }};
}

const SurfaceKind kCanvases[] = {
    CanvasKind("MadeWhite", 1, 1, false),
    CanvasKind("OfABitmap", 1, 1, true),
    CanvasKind("OneCellOfThree", 3, 3, false),
};

INSTANTIATE_TEST_SUITE_P(Spans, SurfaceContract, ::testing::Combine(::testing::ValuesIn(kCanvases), ContractSpans()),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(Points, OutsideAccess,
                         ::testing::Combine(::testing::ValuesIn(kCanvases), ContractOutsidePoints()), CaseName());

}  // namespace
}  // namespace tessmo
