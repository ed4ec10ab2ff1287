// tessmo-tile: the window's Open, Execute and Save in one command.
#include <unistd.h>

#include <QLoggingCategory>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "picture/out_of_memory.h"
#include "picture/picture_loader.h"
#include "tile/quadrant_sweep.h"
#include "tile/strip_surface.h"
#include "tools/tessmo-tile/command_line.h"
#include "tools/tessmo-tile/progress_bar.h"
#include "version/version.h"

namespace {

constexpr const char* kName = "tessmo-tile";

// With TESSMO_STAGE_TIMES set in the environment, the time of each stage goes
// to standard error, for bench/compare.sh.
class StageClock {
 public:
  StageClock() : shown_(std::getenv("TESSMO_STAGE_TIMES") != nullptr) {}

  void Lap(const char* stage) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    std::fprintf(stderr, "%s: %s %.1f ms\n", kName, stage, std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
  }

 private:
  bool shown_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

void MakeTile(const tessmo::TileOptions& options) {
  StageClock clock;
  // Both in strips: the sweep reads and writes columns, the writer reads rows.
  auto source = std::make_unique<tessmo::StripSurface>(tessmo::LoadPictureInStrips(options.input));
  // Every pixel is written before the writer reads it; a sweep that stops writes no file.
  tessmo::StripSurface tile = tessmo::StripSurface::Unset(source->Width(), source->Height());
  clock.Lap("load");

  std::unique_ptr<tessmo::ProgressBar> bar;
  tessmo::SweepHooks hooks;
  if (isatty(STDERR_FILENO)) {
    bar = std::make_unique<tessmo::ProgressBar>(stderr);
    hooks.progress = [&bar](std::int32_t value) { bar->Show(value); };
  }
  tessmo::QuadrantSweep(*source, tile, options.coefficient, hooks, tessmo::SweepOptions{options.threads});
  bar.reset();
  source.reset();  // the writer's buffers take no room beside it
  clock.Lap("sweep");

  tessmo::WriteBmp24(options.output, tile.Width(), tile.Height(), tile);
  clock.Lap("write");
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
