// tessmo-tile: the window's Open, Execute and Save in one command.
#include <unistd.h>

#include <QLoggingCategory>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "picture/bitmap_surface.h"
#include "picture/out_of_memory.h"
#include "picture/picture_loader.h"
#include "tile/quadrant_sweep.h"
#include "tile/strip_surface.h"
#include "tools/tessmo-tile/command_line.h"
#include "tools/tessmo-tile/progress_bar.h"
#include "version/version.h"

namespace {

constexpr const char* kName = "tessmo-tile";

void MakeTile(const tessmo::TileOptions& options) {
  tessmo::Picture picture = tessmo::LoadPicture(options.input);
  const tessmo::BitmapSurface source(picture.Bitmap());
  // In strips: the sweep writes it column by column, the writer reads rows.
  tessmo::StripSurface tile(source.Width(), source.Height());

  std::unique_ptr<tessmo::ProgressBar> bar;
  tessmo::SweepHooks hooks;
  if (isatty(STDERR_FILENO)) {
    bar = std::make_unique<tessmo::ProgressBar>(stderr);
    hooks.progress = [&bar](std::int32_t value) { bar->Show(value); };
  }
  tessmo::QuadrantSweep(source, tile, options.coefficient, hooks, tessmo::SweepOptions{options.threads});
  bar.reset();

  tessmo::WriteBmp24(options.output, tile.Width(), tile.Height(), tile);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
  return 1;
}

// Help that cannot be written is a failure, as for any command-line tool.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
    return Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
  return 0;
}

// The image reader looks at every format plugin; one that cannot be loaded
// (no descriptor left, say) is no concern of a run that reads BMP, and its
// warning would break "a successful run prints nothing".
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void QuietPluginLoader(QLoggingCategory* category) {
  if (previousFilter != nullptr) previousFilter(category);
  if (std::strcmp(category->categoryName(), "qt.core.plugin.loader") == 0) category->setEnabled(QtWarningMsg, false);
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit then fails the write with EFBIG, reported as a full disk,
  // instead of killing the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  previousFilter = QLoggingCategory::installFilter(QuietPluginLoader);
  tessmo::CommandLine line;
  try {
    line = tessmo::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const tessmo::UsageError& error) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kName, error.message.c_str(), kName);
    return 2;
  }
  switch (line.action) {
    case tessmo::CommandAction::Help:
      return Print(tessmo::UsageText());
    case tessmo::CommandAction::Version:
      return Print(std::string(kName) + " (Tessmo) ver " + tessmo::kVersionText + "\n");
    case tessmo::CommandAction::Run:
      break;
  }
  try {
    try {
      MakeTile(line.options);
    } catch (const std::bad_alloc&) {
      tessmo::RaiseOutOfMemory();  // the same message as the loader's
    }
  } catch (const tessmo::Exception& error) {
    return Fail(error.Message());
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return 0;
}
