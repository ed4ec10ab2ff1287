#include <QAction>
#include <QImage>
#include <QPushButton>

#include "platform/clipboard.h"
#include "picture/copy_rect.h"
#include "picture/out_of_memory.h"
#include "platform/image_control.h"
#include "controls/needle_gauge.h"
#include "controls/spin_edit.h"
#include "tile/quadrant_sweep.h"
#include "ui/main_window.h"
#include "ui/preview_fill.h"

namespace {

constexpr const char* kBusyCaption = "progress...";
constexpr const char* kDoneCaption = "GO GO and GOes' ON!";

QImage NewBitmap(int width, int height) {
  QImage bitmap(width, height, QImage::Format_RGB32);
  if (bitmap.isNull() && width > 0 && height > 0) tessmo::RaiseOutOfMemory();
  bitmap.fill(Qt::white);
  return bitmap;
}

}  // namespace

void TfrmT::btnTClick() {
  if (!SrcReady) return;
  btnT->setText(QString::fromUtf8(kBusyCaption));
  btnT->setEnabled(false);
  HalfW = static_cast<std::int16_t>(imgOrg->Width() / 2);
  HalfH = static_cast<std::int16_t>(imgOrg->Height() / 2);
  gaugeB->show();

  delete imgTile;
  imgTile = new tessmo::ImageControl(this);
  imgTile->SetParent(Client());
  imgTile->move(8, 240);
  imgTile->resize(imgOrg->Width(), imgOrg->Height());
  imgTile->show();
  imgTile->Update();

  tessmo::SweepHooks hooks;
  hooks.progress = [this](std::int32_t value) { gaugeB->SetProgress(value); };
  hooks.repaint = [] { imgTile->Update(); };
  tessmo::QuadrantSweep(imgOrg->Canvas(), imgTile->Canvas(), seP->Value(), hooks);

  QImage bitmap = NewBitmap(ImgW, ImgH);
  const tessmo::PixelRect whole{0, 0, ImgW, ImgH};
  tessmo::CopyRect(bitmap, whole, imgTile->Canvas().Image(), whole);
  tessmo::AssignToClipboard(bitmap);

  FillPreview(*imgVIew, *imgTile, ImgW, ImgH);

  gaugeB->hide();
  btnT->setText(QString::fromUtf8(kDoneCaption));
  btnT->setEnabled(true);
}
