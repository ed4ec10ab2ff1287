#pragma once

#include <exception>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>

namespace tessmo {

// The one application object: the title, the message boxes, the standard error
// box, and the main form whose closing ends the event loop.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  // Before the application object, for a window that repaints many small
  // areas one at a time (Execute's columns): on X11 each goes to the server
  // over the connection rather than through shared memory.
  static void SendRepaintsOverTheConnection();

  // The file name of `executable_path` without folder and extension, its first
  // letter as it is and the rest in lower case.
  static QString TitleFromExecutable(const QString& executable_path);
  static QString Title();

  // Modal over the whole application and owned by it, not by a form.
  static int MessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon);
  // The standard error box: stop icon, one OK button, the message and "。",
  // the title cut to 63 characters as caption. EAbort shows nothing.
  static void ShowError(const std::exception_ptr& error);

  template <class Form>
  Form* CreateForm() {
    auto* form = new Form;
    main_form_ = form;
    return form;
  }
  // Shows the main form, runs the event loop until it closes, then destroys it.
  int Run();

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QPointer<QWidget> main_form_;
};

inline constexpr int kMaxCaptionLength = 63;

}  // namespace tessmo
