#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// What a test saw of one modal window before answering it.
struct SeenModal {
  QString class_name;
  QString title;
  QString text;                  // message boxes
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type button_count = 0;
  QString offered_name;           // file dialogs: the name in the name field
  QStringList name_filters;       // file dialogs
  QString default_suffix;         // file dialogs
  bool confirms_overwrite = true; // file dialogs
  bool application_modal = false;
  bool has_parent = false;
};

// Answers the modal windows that the code under test opens, in order, from a
// timer that runs inside their own event loops. A modal window nobody expected
// is refused and counted.
class ModalAnswerer : public QObject {
 public:
  using Answer = std::function<void(QWidget*)>;

  ModalAnswerer();

  void Expect(Answer answer) { answers_.push_back(std::move(answer)); }
  bool AllAnswered() const { return answers_.empty(); }

  std::vector<SeenModal> seen;
  int unexpected = 0;

  // Answers for file dialogs and message boxes.
  static Answer TypeName(const QString& name);
  static Answer Cancel();
  static Answer PressOk();

 private:
  void Poll();

  QTimer timer_;
  QPointer<QWidget> last_;
  std::deque<Answer> answers_;
};
