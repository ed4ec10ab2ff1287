#include "platform/file_dialog.h"

#include <utility>

#include <QFileDialog>
#include <QFileInfo>

namespace tessmo {

FileDialog::FileDialog(Mode mode, QString filter, QString default_extension, QWidget* owner)
    : mode_(mode), filter_(std::move(filter)), default_extension_(std::move(default_extension)), owner_(owner) {}

QString FileDialog::NameFilter() const {
  const qsizetype bar = filter_.indexOf(u'|');
  if (bar < 0) return filter_;
  return filter_.left(bar) + QStringLiteral(" (") + filter_.mid(bar + 1) + QStringLiteral(")");
}

bool FileDialog::Execute() {
  // Qt's own dialog rather than the desktop's: it behaves the same everywhere
  // and is a widget of this application, found and answered like any other.
  QFileDialog dialog(owner_);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setNameFilter(NameFilter());
  if (mode_ == Mode::Open) {
    // A typed name of a file that does not exist is handed on; the loader says why it fails.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  dialog.setDefaultSuffix(default_extension_);
  if (!file_name_.empty()) {
    const QFileInfo last(QString::fromStdString(file_name_));
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  file_name_ = chosen.first().toStdString();
  return true;
}

}  // namespace tessmo
