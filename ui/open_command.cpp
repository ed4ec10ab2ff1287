#include <QAction>
#include <QPushButton>

#include "platform/file_dialog.h"
#include "platform/image_control.h"
#include "ui/detail/preview_fill.h"
#include "ui/main_window.h"

namespace {

// Ends with a blank; the caption a finished Execute sets has none.
constexpr const char* kOpenedCaption = "GO GO and GOes' ON! ";

}  // namespace

void TfrmT::Open1Click() {
  SrcReady = false;
  if (!OpenD->Execute()) return;
  const std::string file_name = OpenD->FileName();
  Execute1->setEnabled(true);
  btnT->show();
  btnT->setText(QString::fromUtf8(kOpenedCaption));
  imgOrg->LoadFromFile(file_name);
  imgOrg->Update();
  ImgW = imgOrg->Width();
  ImgH = imgOrg->Height();
  imgTile->resize(ImgW, ImgH);
  SrcReady = true;

  delete imgVIew;
  imgVIew = new tessmo::ImageControl(this);
  // The preview holds one cell and shows it nine times: the same picture as
  // nine copies, at a ninth of the memory.
  imgVIew->SetRepeat(kPreviewRepeat, kPreviewRepeat);
  imgVIew->SetParent(Client());
  imgVIew->move(184, 72);
  imgVIew->resize(kPreviewRepeat * imgOrg->Width(), kPreviewRepeat * imgOrg->Height());
  imgVIew->show();
  imgVIew->Update();

  FillPreview(*imgVIew, *imgOrg, ImgW, ImgH);
}
