// The window's Execute against the batch tool's sweep on the same 4096 x 4096
// picture: the window keeps its hooks on one thread and writes columns into
// its row-major bitmap, the tool sweeps strips into strips. Prints medians.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QAction>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "tile/sweep_options.h"

#include "bmpfile/bmp_writer.h"
#include "picture/picture_loader.h"
#include "platform/application.h"
#include "tests/support/test_pictures.h"
#include "tests/ui/modal_answerer.h"
#include "tile/quadrant_sweep.h"
#include "tile/strip_surface.h"
#include "ui/main_window.h"

namespace {

constexpr std::int16_t kSide = 4096;
constexpr int kRuns = 5;
constexpr std::int32_t kCoefficient = 20;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Run>
double MedianMs(const Run& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer clock;
    clock.start();
    run();
    times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  tessmo::Application application(argc, argv);
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("plasma.bmp")).toStdString();
  tessmo::WriteBmp24(path, kSide, kSide, tessmo::test::RandomPicture(kSide, kSide, 1));

  const tessmo::StripSurface source = tessmo::LoadPictureInStrips(path);
  tessmo::StripSurface tile = tessmo::StripSurface::Unset(kSide, kSide);
  const double tool = MedianMs([&] { tessmo::QuadrantSweep(source, tile, kCoefficient); });

  ModalAnswerer answerer;
  new TfrmT;
  frmT->show();
  answerer.Expect(ModalAnswerer::TypeName(QString::fromStdString(path)));
  frmT->Open1->trigger();
  if (!SrcReady) {
    std::fprintf(stderr, "bench_execute: the window did not open %s\n", path.c_str());
    return 1;
  }
  const double window = MedianMs([&] { frmT->Execute1->trigger(); });
  delete frmT;

  std::printf("%dx%d, coefficient %d, medians of %d runs on %d threads\n", kSide, kSide, kCoefficient, kRuns,
              tessmo::DefaultThreadCount());
  std::printf("tool sweep (strips into strips): %8.1f ms\n", tool);
  std::printf("window Execute:                  %8.1f ms (%.2f x the tool's sweep)\n", window, window / tool);
  return 0;
}
