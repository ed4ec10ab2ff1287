// A 16384 x 16384 picture in the viewer: time to open, to paint at the
// smallest zoom, at 1:1 and at 32x, to pan, to make the tile and to switch to
// it, and the peak resident memory after each step, against the picture's and
// the tile's own size. Runs on the offscreen platform.
//   bench_view_large [SIDE] [FOLDER]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "bmpfile/bmp_writer.h"
#include "tile/pixel_surface.h"
#include "view/tiled_view.h"
#include "view/view_window.h"

namespace {

// Colours from the position alone, so no picture is held while the file is written.
class Plasma final : public tessmo::PixelSurface {
 public:
  explicit Plasma(std::int16_t side) : side_(side) {}
  std::int16_t Width() const override { return side_; }
  std::int16_t Height() const override { return side_; }
  tessmo::TColor Pixel(int x, int y) const override {
    if (!Contains(x, y)) return tessmo::kOutsideColor;
    return tessmo::MakeColor((x * 7 + y * 3) & 0xFF, (x ^ y) & 0xFF, ((x >> 3) + (y >> 2)) & 0xFF);
  }
  void SetPixel(int, int, tessmo::TColor) override {}

 private:
  std::int16_t side_;
};

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One paint of the whole viewport, as the screen would get it.
double PaintMs(tessmo::TiledView* view) {
  const auto start = Clock::now();
  view->viewport()->repaint();
  return MsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int side = argc > 1 ? std::atoi(argv[1]) : 16384;
  QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/view-bench-XXXXXX") : QString());
  const QString file = dir.filePath(QStringLiteral("large.bmp"));
  const Plasma plasma(static_cast<std::int16_t>(side));
  tessmo::WriteBmp24(file.toStdString(), plasma.Width(), plasma.Height(), plasma);
  const double picture_mib = 4.0 * side * side / (1024 * 1024);
  std::printf("picture %d x %d: %.0f MiB as 32-bit pixels; picture and tile %.0f MiB\n", side, side, picture_mib,
              2 * picture_mib);
  std::printf("%-34s %10s %14s\n", "step", "ms", "peak RSS MiB");
  auto report = [](const char* step, double ms) { std::printf("%-34s %10.1f %14.0f\n", step, ms, PeakMiB()); };

  report("start", 0);
  tessmo::ViewWindow window;
  window.resize(1600, 1000);
  window.show();
  app.processEvents();
  auto start = Clock::now();
  window.OpenFile(file);
  app.processEvents();
  report("open (read the file)", MsSince(start));
  tessmo::TiledView* view = window.View();

  report("paint 3 x 3 at 1/16 (fit)", PaintMs(view));
  view->ActualSize();
  report("paint at 1:1", PaintMs(view));
  view->ZoomAbout(32, QPointF(800, 500));
  report("paint at 32x", PaintMs(view));
  view->ZoomAbout(1.0 / 4, QPointF(800, 500));
  report("paint at 1/4", PaintMs(view));
  double pan = 0;
  constexpr int kPans = 20;
  for (int i = 0; i < kPans; ++i) {
    const auto t = Clock::now();
    view->ZoomAbout(1.0 / 4, QPointF(800 + 37 * (i % 2 ? 1 : -1), 500));
    view->viewport()->repaint();
    pan += MsSince(t);
  }
  report("pan step at 1/4 (mean of 20)", pan / kPans);

  QSignalSpy ready(&window, &tessmo::ViewWindow::TileReady);
  start = Clock::now();
  window.findChild<QAction*>(QStringLiteral("makeTile"))->trigger();
  ready.wait(600000);
  report("make the tile (all cores)", MsSince(start));
  view->Fit();
  report("paint the tile at 1/16", PaintMs(view));
  return ready.count() == 1 ? 0 : 1;
}
