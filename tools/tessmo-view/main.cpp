// tessmo-view: a picture repeated at any size, and the tile made from it.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QTimer>

#include "fileout/interrupt_hold.h"
#include "fileout/standard_output.h"
#include "platform/application.h"
#include "platform/handler_dispatch.h"
#include "version/version.h"
#include "view/view_window.h"

namespace {

constexpr const char* kName = "tessmo-view";
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: tessmo-view [FILE]\n"
    "Shows a picture repeated N x N and makes a seamless tile of it.\n"
    "\n"
    "  FILE        a picture to open at start-up\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when the window is closed, 1 when the help or the version cannot be\n"
    "written, 2 for a command line it does not take.\n";

// What Parse found. An empty error means the line was accepted; file stays unset when no picture
// was named.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> file;
  std::string error;
};

// Qt has taken its own options (-platform, -display) out of argv by now.
CommandLine Parse(int argc, char** argv) {
  CommandLine line;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && arg == "--help") {
      line.help = true;
    } else if (!options_end && arg == "--version") {
      line.version = true;
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      // The loop goes on after an error, so with several of them the last one is reported. A lone
      // "-" is too short for this branch and is taken as a file name.
      line.error = "unknown option '" + arg + "'";
    } else if (line.file) {
      line.error = "only one FILE may be given";
    } else {
      line.file = arg;
    }
  }
  return line;
}

// Looks through the raw arguments for one exact option. It stops at "--", so that a file really
// called "--help" can still be opened by writing "-- --help".
bool Asks(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered without a display; text that cannot be written is a failure.
  if (Asks(argc, argv, "--help")) return tessmo::PrintToStandardOutput(kName, kUsage) ? 0 : 1;
  // Help was tested first, so it wins when both options are given.
  if (Asks(argc, argv, "--version")) {
    return tessmo::PrintToStandardOutput(kName, tessmo::VersionLine(kName)) ? 0 : 1;
  }
  tessmo::RemoveTemporaryFilesOnInterrupt();
  QCoreApplication::setOrganizationName(QStringLiteral("Tessmo"));
  QCoreApplication::setApplicationName(QString::fromLatin1(kName));
  tessmo::Application application(argc, argv);
  // Parsed only once Application is built: before that, an argument such as -platform would still
  // be in argv and be refused as unknown.
  const CommandLine line = Parse(argc, argv);
  // Checked before the window is created, so a wrong command line leaves with status 2 and shows
  // none.
  if (!line.error.empty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kName, line.error.c_str(), kName);
    return kUsageError;
  }
  auto* window = application.CreateForm<tessmo::ViewWindow>();
  if (line.file) {
    // The argument is in the locale's encoding, so fromLocal8Bit keeps names outside ASCII
    // readable.
    const QString file = QString::fromLocal8Bit(line.file->c_str());
    // A zero timer fires only when the event loop runs, so the file is opened from within
    // application.Run() rather than here. With window as its context the call is dropped if the
    // window is destroyed first, and file is captured by value.
    QTimer::singleShot(0, window, [window, file] { tessmo::Dispatch([window, file] { window->OpenFile(file); }); });
  }
  return application.Run();
}
