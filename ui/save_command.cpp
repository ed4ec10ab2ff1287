/*
 * Saves the tile: once the dialog returns a name, ImgW and ImgH take the tile's size and its
 * canvas is written under a wait cursor.
 */
#include "bmpfile/bmp_writer.h"
#include "platform/file_dialog.h"
#include "platform/image_control.h"
#include "platform/wait_cursor.h"
#include "ui/main_window.h"

void TfrmT::Save1Click() {
  if (!SaveD->Execute()) return;
  const std::string file_name = SaveD->FileName();
  const tessmo::WaitCursor hourglass(frmT);
  ImgW = imgTile->Width();
  ImgH = imgTile->Height();
  tessmo::WriteBmp24(file_name, ImgW, ImgH, imgTile->Canvas());
}
