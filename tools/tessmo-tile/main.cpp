// tessmo-tile: the window's Open, Execute and Save in one command.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "picture/bitmap_surface.h"
#include "picture/graphic_error.h"
#include "picture/picture_loader.h"
#include "tile/quadrant_sweep.h"
#include "tile/strip_surface.h"
#include "tools/tessmo-tile/command_line.h"
#include "tools/tessmo-tile/progress_bar.h"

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

}  // namespace

int main(int argc, char** argv) {
  tessmo::CommandLine line;
  try {
    line = tessmo::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const tessmo::UsageError& error) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kName, error.message.c_str(), kName);
    return 2;
  }
  switch (line.action) {
    case tessmo::CommandAction::Help:
      std::fputs(tessmo::UsageText().c_str(), stdout);
      return 0;
    case tessmo::CommandAction::Version:
      std::printf("%s (Tessmo) ver √0.01j\n", kName);
      return 0;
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
