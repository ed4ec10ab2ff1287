/*
 * Runs the whole tiling inside one click: it lays out a fresh result control, sweeps the source
 * into it, copies the result to the clipboard and repeats it in the preview. Hooks move the gauge
 * and repaint the tile during the sweep, and the button stays disabled meanwhile.
 */
#include <QAction>
#include <QPushButton>

#include "controls/needle_gauge.h"
#include "controls/spin_edit.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/control_sweep.h"
#include "platform/image_control.h"
#include "ui/detail/preview_fill.h"
#include "ui/main_window.h"

namespace {

constexpr const char* kBusyCaption = "progress...";
constexpr const char* kDoneCaption = "GO GO and GOes' ON!";

}  // namespace

void TfrmT::btnTClick() {
  if (!SrcReady) return;
  btnT->setText(QString::fromUtf8(kBusyCaption));
  btnT->setEnabled(false);
  HalfW = static_cast<std::int16_t>(imgOrg->Width() / 2);
  HalfH = static_cast<std::int16_t>(imgOrg->Height() / 2);
  gaugeB->show();

  // Removes the tile of the last run or, on the first run, the control FormCreate made.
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
  tessmo::SweepIntoControl(imgOrg->Canvas(), *imgTile, seP->Value(), hooks);

  tessmo::Bitmap bitmap;
  bitmap.SetSize(ImgW, ImgH);
  const tessmo::PixelRect whole{0, 0, ImgW, ImgH};
  bitmap.CopyRect(whole, imgTile->Canvas(), whole);
  tessmo::AssignToClipboard(bitmap.Image());

  // Reads the tile just made, so it has to follow the sweep.
  FillPreview(*imgVIew, *imgTile, ImgW, ImgH);

  gaugeB->hide();
  btnT->setText(QString::fromUtf8(kDoneCaption));
  btnT->setEnabled(true);
}
