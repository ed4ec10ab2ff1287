/*
 * Stands in for the user at modal windows. A 5 ms timer calls Poll, which records the active modal
 * window in `seen` and then runs the oldest queued answer on it. The timer also fires inside a
 * dialog's own event loop, so a test has to queue its answer before the call that opens the window
 * and blocks there.
 */
#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

ModalAnswerer::ModalAnswerer() {
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
  timer_.start();
}

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A window stays active over several ticks, and `last_` keeps it from being answered twice. As a
  // QPointer it turns null when the window is destroyed, so a later window at the same address
  // still counts as new.
  if (!modal || modal == last_ || !modal->isVisible()) return;
  last_ = modal;

  SeenModal record;
  record.class_name = QString::fromLatin1(modal->metaObject()->className());
  record.title = modal->windowTitle();
  record.application_modal = modal->windowModality() == Qt::ApplicationModal;
  record.has_parent = modal->parentWidget() != nullptr;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    record.text = box->text();
    record.icon = box->icon();
    record.button_count = box->buttons().size();
  }
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) record.offered_name = edit->text();
    record.name_filters = dialog->nameFilters();
    record.default_suffix = dialog->defaultSuffix();
    record.confirms_overwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
  }
  // Recorded before any answer runs, because the answer may close the window.
  seen.push_back(record);

  if (answers_.empty()) {
    ++unexpected;
    // Without this the window's loop would go on and the test would hang in it.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    return;
  }
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  answer(modal);
}

ModalAnswerer::Answer ModalAnswerer::TypeName(const QString& name) {
  // The name is captured by value, since the answer runs long after TypeName has returned.
  return [name](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) {
      qWarning("no file name field in %s", modal->metaObject()->className());
      return;
    }
    // Typing goes to the focused name field, which also drops the list's
    // selection of the name offered at the start.
    QApplication::setActiveWindow(modal);
    edit->setFocus(Qt::OtherFocusReason);
    // Set as a whole rather than key by key: a completion list popping up
    // over a matching name would take the Return for itself.
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

ModalAnswerer::Answer ModalAnswerer::Cancel() {
  return [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); };
}

ModalAnswerer::Answer ModalAnswerer::PressOk() {
  return [](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box && box->button(QMessageBox::Ok)) box->button(QMessageBox::Ok)->click();
  };
}
