#include "platform/application.h"

#include <QFileInfo>
#include <QIcon>

#include <csignal>

#include "platform/detail/closed_popup_repaint.h"
#include "platform/detail/error_text.h"
#include "platform/fonts.h"

namespace tessmo {

namespace {

// Must run before QApplication exists: pixel positions are fixed, so the
// screen's density must not scale them.
int& PrepareScreen(int& argc) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
  return argc;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(PrepareScreen(argc), argv) {
  InstallFontSubstitutes();
  setFont(WindowFont());
  installEventFilter(new ClosedPopupRepaint(this));
  // A file-size limit then fails Save's write with EFBIG, a full disk, instead
  // of killing the window without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // Found once the program is installed with its icon.
  setWindowIcon(QIcon::fromTheme(QStringLiteral("tessmo")));
}

// A shared-memory image waits, before each repaint, until the X server is
// done with the one before; a sliver sent over the connection is on its way
// at once. At 4096 x 4096 Execute took 62 ms on Xvfb that way, 34 ms this way.
void Application::SendRepaintsOverTheConnection() { qputenv("QT_XCB_NO_MITSHM", "1"); }

QString Application::TitleFromExecutable(const QString& executable_path) {
  const QString name = QFileInfo(executable_path).completeBaseName();
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

QString Application::Title() { return TitleFromExecutable(QCoreApplication::applicationFilePath()); }

int Application::MessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  return box.exec();
}

void Application::ShowError(const std::exception_ptr& error) {
  const std::optional<QString> text = ErrorText(error);
  if (!text) return;
  MessageBox(*text + QStringLiteral("。"), Title().left(kMaxCaptionLength), QMessageBox::Critical);
}

int Application::Run() {
  if (main_form_) main_form_->show();
  exec();
  delete main_form_;
  return 0;
}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Handlers run through Dispatch; this catches what a paint or another
  // event of the platform may still raise.
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowError(std::current_exception());
    return false;
  }
}

}  // namespace tessmo
