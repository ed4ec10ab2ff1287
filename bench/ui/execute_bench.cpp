// The window's Execute against the batch tool's sweep on the same 4096 x 4096
// picture: the window keeps its hooks on one thread and its pictures row by
// row, the tool sweeps packed pixels into packed pixels, as it lays them out.
// Prints medians of runs taken in turn, and the first Execute after Open on
// its own.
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
#include "tile/packed_surface.h"
#include "ui/main_window.h"

namespace {

constexpr std::int16_t kSide = 4096;
constexpr int kRuns = 9;
constexpr std::int32_t kCoefficient = 20;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Run>
double Ms(const Run& run) {
  QElapsedTimer clock;
  clock.start();
  run();
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  tessmo::Application::SendRepaintsOverTheConnection();
  tessmo::Application application(argc, argv);
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("plasma.bmp")).toStdString();
  tessmo::WriteBmp24(path, kSide, kSide, tessmo::test::RandomPicture(kSide, kSide, 1));

  const tessmo::PackedSurface source = tessmo::LoadPicturePacked(path);
  tessmo::PackedSurface tile = tessmo::PackedSurface::Unset(kSide, kSide);
  const auto sweep = [&] { tessmo::QuadrantSweep(source, tile, kCoefficient); };
  sweep();  // the tool's tile, like the window's kept bitmap, is touched memory from here on

  ModalAnswerer answerer;
  new TfrmT;
  frmT->show();
  answerer.Expect(ModalAnswerer::TypeName(QString::fromStdString(path)));
  frmT->Open1->trigger();
  if (!SrcReady) {
    std::fprintf(stderr, "bench_execute: the window did not open %s\n", path.c_str());
    return 1;
  }
  const auto execute = [&] { frmT->Execute1->trigger(); };
  // The first Execute after Open has no kept bitmap memory and touches fresh pages.
  const double first = Ms(execute);
  // Side by side, so that a change in the machine's load falls on both.
  std::vector<double> tool, window, ratio;
  for (int i = 0; i < kRuns; ++i) {
    tool.push_back(Ms(sweep));
    window.push_back(Ms(execute));
    ratio.push_back(window.back() / tool.back());
  }
  delete frmT;

  std::printf("%dx%d, coefficient %d, medians of %d interleaved runs on %d threads\n", kSide, kSide, kCoefficient,
              kRuns, tessmo::DefaultThreadCount());
  std::printf("tool sweep (packed into packed): %8.1f ms\n", Median(tool));
  std::printf("window Execute:                  %8.1f ms (%.2f x the tool's sweep; median of the pairs' ratios %.2f)\n",
              Median(window), Median(window) / Median(tool), Median(ratio));
  std::printf("first Execute after Open:        %8.1f ms\n", first);
  return 0;
}
