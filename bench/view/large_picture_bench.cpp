// tessmo-view on large pictures beside tessmo-tile, in one run: the time to
// open a BMP and a PNG until the picture shows, against tessmo-tile's load
// stage of the same file; the time to make the tile until it shows (its seam
// figures follow, outside the span), against tessmo-tile's sweep stage; the
// peak resident memory while the first tile is made, against the picture and
// its tile as 32-bit pixels; and how long quitting during a tile takes. Each
// viewer run is a process of its own on the offscreen platform, started in
// turn with a run of tessmo-tile, after a sync and with warm memory (see
// WarmMemory).
//
//   bench_view_large [--sizes "4096 8192 16384"] [--runs N] [--folder DIR]
//                    [--tessmo-tile PATH]
//
// Also prints the paint times of the last viewer run at each size.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "bmpfile/bmp_writer.h"
#include "controls/spin_edit.h"
#include "tests/support/thread_names.h"
#include "tile/pixel_surface.h"
#include "view/tile_maker.h"
#include "view/tiled_view.h"
#include "view/view_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 600000;
constexpr const char* kChildOption = "--viewer-run";

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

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

// ---------------------------------------------------------------- one viewer run

// A field of /proc/self/status in MiB (VmHWM, VmRSS).
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
  }
  return 0;
}

// From here on VmHWM counts up from what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double PaintMs(tessmo::TiledView* view) {
  const auto start = Clock::now();
  view->viewport()->repaint();
  return MsSince(start);
}

void Say(const char* what, double value) { std::printf("%s=%.2f\n", what, value); }

// Opens `file` in the viewer and, for a BMP, makes its tile and quits during
// a second one; prints name=value lines for the parent to read.
int ViewerRun(const QString& file, bool make_tile) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "bench_view_large";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("TessmoBench"));
  tessmo::ViewWindow window;
  window.resize(1600, 1000);
  window.show();
  app.processEvents();
  tessmo::TiledView* view = window.View();

  QSignalSpy shown(&window, &tessmo::ViewWindow::PictureShown);
  auto start = Clock::now();
  window.OpenFile(file);
  if (!shown.wait(kWaitMs)) return 1;
  view->viewport()->repaint();
  Say("open_ms", MsSince(start));
  if (!make_tile) return 0;

  // The seam figures and the reduced levels follow the picture; wait for them.
  while (window.SeamText().isEmpty() || !view->HasLevels()) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  Say("paint_fit_ms", PaintMs(view));
  view->ActualSize();
  Say("paint_1_ms", PaintMs(view));
  view->ZoomAbout(32, QPointF(800, 500));
  Say("paint_32_ms", PaintMs(view));
  view->ZoomAbout(1.0 / 4, QPointF(800, 500));
  Say("paint_quarter_ms", PaintMs(view));
  view->ZoomAbout(1.0 / 16, QPointF(800, 500));
  Say("paint_sixteenth_ms", PaintMs(view));
  view->Fit();

  const double resident = StatusMiB("VmRSS");
  ResetPeak();
  QSignalSpy ready(&window, &tessmo::ViewWindow::TileReady);
  start = Clock::now();
  window.findChild<QAction*>(QStringLiteral("makeTile"))->trigger();
  if (!ready.wait(kWaitMs)) return 1;
  view->viewport()->repaint();
  Say("tile_ms", MsSince(start));
  Say("tile_peak_mib", StatusMiB("VmHWM"));
  Say("before_tile_mib", resident);

  // Quitting during the next tile: the window closes once its threads have ended.
  auto* maker = window.findChild<tessmo::TileMaker*>();
  QSignalSpy progress(maker, &tessmo::TileMaker::Progress);
  window.Coefficient()->SetValue(41);
  window.findChild<QAction*>(QStringLiteral("makeTile"))->trigger();
  if (!progress.wait(kWaitMs)) return 1;
  start = Clock::now();
  window.close();
  Say("quit_ms", MsSince(start));
  return tessmo::test::NoThreadNamedWithin(tessmo::TileMaker::kThreadName, 1000) ? 0 : 1;
}

// ---------------------------------------------------------------- the parent

struct Figures {
  std::map<std::string, std::vector<double>> values;
  void Add(const std::string& name, double value) { values[name].push_back(value); }
  std::optional<double> Median(const std::string& name) const {
    const auto at = values.find(name);
    if (at == values.end() || at->second.empty()) return std::nullopt;
    std::vector<double> sorted = at->second;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

// Memory of `bytes` written and given back, so that the next run takes pages
// the system has just had in use: in a virtual machine that hands free pages
// back to its host, a page taken afresh costs many times more at its first
// write, and which run meets such pages would be left to chance.
void WarmMemory(std::size_t bytes) {
  constexpr std::size_t kPage = 4096;
  const std::unique_ptr<char[]> memory(new char[bytes]);
  for (std::size_t at = 0; at < bytes; at += kPage) memory[at] = 1;
}

// Runs a program to its end, its standard output and error together.
QString Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            std::size_t warm_bytes) {
  ::sync();  // no run pays for the writeback of the files the one before it wrote
  WarmMemory(warm_bytes);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  process.waitForFinished(-1);
  const QString out = QString::fromLocal8Bit(process.readAll());
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "bench_view_large: %s %s failed:\n%s\n", qPrintable(program), qPrintable(arguments.join(u' ')),
                 qPrintable(out));
    std::exit(1);
  }
  return out;
}

// "name=value" lines, and tessmo-tile's "tessmo-tile: stage 12.3 ms" lines as "prefix_stage".
void Collect(const QString& out, const std::string& prefix, Figures& figures) {
  static const QRegularExpression pair(QStringLiteral(R"(^(\w+)=([\d.]+)$)"), QRegularExpression::MultilineOption);
  static const QRegularExpression stage(QStringLiteral(R"(^tessmo-tile: (\w+) ([\d.]+) ms$)"),
                                        QRegularExpression::MultilineOption);
  for (const QRegularExpression* pattern : {&pair, &stage}) {
    for (auto match = pattern->globalMatch(out); match.hasNext();) {
      const QRegularExpressionMatch m = match.next();
      figures.Add(prefix + m.captured(1).toStdString(), m.captured(2).toDouble());
    }
  }
}

std::string Cell(const std::optional<double>& value, const char* format = "%.0f") {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

std::string Ratio(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a || !b || *b <= 0) return "-";
  return Cell(*a / *b, "%.2f");
}

void WritePictures(int side, const QString& bmp, const QString& png) {
  const Plasma plasma(static_cast<std::int16_t>(side));
  tessmo::WriteBmp24(bmp.toStdString(), plasma.Width(), plasma.Height(), plasma);
  if (png.isEmpty()) return;
  QImage image(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const tessmo::TColor c = plasma.Pixel(x, y);
      line[x] = qRgb(tessmo::RedOf(c), tessmo::GreenOf(c), tessmo::BlueOf(c));
    }
  }
  QImageWriter writer(png, "png");
  if (!writer.write(image)) {
    std::fprintf(stderr, "bench_view_large: cannot write %s\n", qPrintable(png));
    std::exit(1);
  }
}

int Compare(const std::vector<int>& sizes, int runs, const QString& folder, const QString& tool) {
  QTemporaryDir dir(folder.isEmpty() ? QString() : folder + QStringLiteral("/view-bench-XXXXXX"));
  const QString self = QCoreApplication::applicationFilePath();
  QProcessEnvironment tool_environment = QProcessEnvironment::systemEnvironment();
  tool_environment.insert(QStringLiteral("TESSMO_STAGE_TIMES"), QStringLiteral("1"));
  // The viewer keeps its settings in the scratch folder, not the user's.
  QProcessEnvironment viewer_environment = QProcessEnvironment::systemEnvironment();
  viewer_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
  std::map<int, Figures> by_size;
  for (const int side : sizes) {
    const QString bmp = dir.filePath(QStringLiteral("plasma-%1.bmp").arg(side));
    // PNG opens up to 8192: a larger PNG takes the decoder seconds whoever reads it.
    const QString png = side <= 8192 ? dir.filePath(QStringLiteral("plasma-%1.png").arg(side)) : QString();
    std::fprintf(stderr, "%d: writing the pictures\n", side);
    WritePictures(side, bmp, png);
    const QString out = dir.filePath(QStringLiteral("tile.bmp"));
    // Room for the picture, its tile and a second tile, as 32-bit pixels.
    const std::size_t warm = std::size_t{3} * 4 * side * side;
    Figures& figures = by_size[side];
    // Run 0 is a warm-up, its figures left out: the first reads of a file
    // just written, the first pages of a size.
    for (int run = 0; run <= runs; ++run) {
      std::fprintf(stderr, "%d: run %d of %d\n", side, run, runs);
      Figures warm_up;
      Figures& into = run == 0 ? warm_up : figures;
      Collect(Run(tool, {QStringLiteral("-k"), QStringLiteral("20"), bmp, out}, tool_environment, warm), "tool_bmp_",
              into);
      QFile::remove(out);
      Collect(Run(self, {QString::fromLatin1(kChildOption), bmp, QStringLiteral("tile")}, viewer_environment, warm),
              "view_bmp_", into);
      if (png.isEmpty()) continue;
      Collect(Run(tool, {QStringLiteral("-k"), QStringLiteral("20"), png, out}, tool_environment, warm), "tool_png_",
              into);
      QFile::remove(out);
      Collect(Run(self, {QString::fromLatin1(kChildOption), png, QStringLiteral("open")}, viewer_environment, warm),
              "view_png_", into);
    }
    QFile::remove(bmp);
    if (!png.isEmpty()) QFile::remove(png);
  }

  std::printf("Medians of %d runs each after a warm-up, ms and MiB; ratio = tessmo-view / tessmo-tile (memory: / picture and tile).\n\n",
              runs);
  std::printf("| side | tool load BMP | open BMP | ratio | tool load PNG | open PNG | ratio | tool sweep | make tile | ratio "
              "| peak while tiling | picture + tile | ratio | quit during a tile |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const int side : sizes) {
    const Figures& f = by_size[side];
    const double both = 2 * 4.0 * side * side / (1024 * 1024);
    std::printf("| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %.0f | %s | %s |\n", side,
                Cell(f.Median("tool_bmp_load"), "%.1f").c_str(), Cell(f.Median("view_bmp_open_ms"), "%.1f").c_str(),
                Ratio(f.Median("view_bmp_open_ms"), f.Median("tool_bmp_load")).c_str(),
                Cell(f.Median("tool_png_load"), "%.1f").c_str(), Cell(f.Median("view_png_open_ms"), "%.1f").c_str(),
                Ratio(f.Median("view_png_open_ms"), f.Median("tool_png_load")).c_str(),
                Cell(f.Median("tool_bmp_sweep"), "%.1f").c_str(), Cell(f.Median("view_bmp_tile_ms"), "%.1f").c_str(),
                Ratio(f.Median("view_bmp_tile_ms"), f.Median("tool_bmp_sweep")).c_str(),
                Cell(f.Median("view_bmp_tile_peak_mib")).c_str(), both,
                Ratio(f.Median("view_bmp_tile_peak_mib"), both).c_str(), Cell(f.Median("view_bmp_quit_ms"), "%.1f").c_str());
  }
  // The runs one by one, to judge the spread on a machine that is not quiet.
  std::printf("\nEach run in turn, ms:\n\n");
  for (const int side : sizes) {
    for (const char* name : {"tool_bmp_load", "view_bmp_open_ms", "tool_bmp_sweep", "view_bmp_tile_ms"}) {
      const auto at = by_size[side].values.find(name);
      if (at == by_size[side].values.end()) continue;
      std::printf("- %d %s:", side, name);
      for (const double value : at->second) std::printf(" %.1f", value);
      std::printf("\n");
    }
  }
  std::printf("\nPaint of the viewport (1600 x 1000, 3 x 3), median ms:\n\n| side | fit | 1:1 | 32x | 1/4 | 1/16 |\n|---|---|---|---|---|---|\n");
  for (const int side : sizes) {
    const Figures& f = by_size[side];
    std::printf("| %d | %s | %s | %s | %s | %s |\n", side, Cell(f.Median("view_bmp_paint_fit_ms"), "%.1f").c_str(),
                Cell(f.Median("view_bmp_paint_1_ms"), "%.1f").c_str(), Cell(f.Median("view_bmp_paint_32_ms"), "%.1f").c_str(),
                Cell(f.Median("view_bmp_paint_quarter_ms"), "%.1f").c_str(),
                Cell(f.Median("view_bmp_paint_sixteenth_ms"), "%.1f").c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == kChildOption) {
    return ViewerRun(QString::fromLocal8Bit(argv[2]), std::string(argv[3]) == "tile");
  }
  QCoreApplication app(argc, argv);
  std::vector<int> sizes{4096, 8192, 16384};
  int runs = 3;
  QString folder;
  QString tool = QStringLiteral(TESSMO_TILE_EXE);
  const QStringList arguments = app.arguments();
  for (int i = 1; i + 1 < arguments.size(); i += 2) {
    const QString& option = arguments[i];
    const QString& value = arguments[i + 1];
    if (option == QLatin1String("--sizes")) {
      sizes.clear();
      for (const QString& size : value.split(u' ', Qt::SkipEmptyParts)) sizes.push_back(size.toInt());
    } else if (option == QLatin1String("--runs")) {
      runs = std::max(1, value.toInt());
    } else if (option == QLatin1String("--folder")) {
      folder = value;
    } else if (option == QLatin1String("--tessmo-tile")) {
      tool = value;
    } else {
      std::fprintf(stderr,
                   "Usage: bench_view_large [--sizes \"4096 8192 16384\"] [--runs N] [--folder DIR] [--tessmo-tile PATH]\n");
      return 2;
    }
  }
  if (arguments.size() % 2 == 0) {
    std::fprintf(stderr, "bench_view_large: %s needs a value\n", qPrintable(arguments.back()));
    return 2;
  }
  return Compare(sizes, runs, folder, tool);
}
