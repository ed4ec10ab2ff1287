#include "batch/detail/tile_pipeline.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "bmpfile/bmp_row_writer.h"
#include "bmpfile/bmp_writer.h"
#include "fileout/descriptor_sink.h"
#include "fileout/host_error_code.h"
#include "fileout/replace_file.h"
#include "formats/decoded_colours.h"
#include "formats/engine_sources.h"
#include "formats/read_picture.h"
#include "formats/write_tile.h"
#include "periodic/periodic_tile.h"
#include "picture/bitmap_surface.h"
#include "picture/picture_loader.h"
#include "tile/exception.h"
#include "tile/packed_surface.h"
#include "tile/picture_tile.h"
#include "tile/quadrant_sweep.h"
#include "tile/strip_surface.h"
#include "tile/sweep_tables.h"

namespace tessmo {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

// With TESSMO_STAGE_TIMES set in the environment, the time of each stage goes
// to standard error, for bench/compare.sh.
class StageClock {
 public:
  StageClock() : shown_(std::getenv("TESSMO_STAGE_TIMES") != nullptr) {}

  void Lap(const char* stage) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    std::fprintf(stderr, "tessmo-tile: %s %.1f ms\n", stage, std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
  }

  // What came since the last lap is no stage's (the figures, say).
  void Restart() { last_ = std::chrono::steady_clock::now(); }

 private:
  bool shown_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

QByteArray ReadStandardInput();

DecodedPicture DecodeInput(const std::string& input) {
  return input == kStandardStream ? DecodePictureBytes(ReadStandardInput(), input) : DecodePicture(input);
}

// The picture as the sweep reads it: colours in packed rows and, for a
// picture with transparency, its alpha in the red of a second surface; the
// profile its tile is written with.
EngineSources LoadSource(const std::string& input) {
  // Plain bitmaps go into rows straight from the file.
  if (input != kStandardStream && ReadByOwnLoader(input)) {
    EngineSources source;
    source.colors = std::make_unique<PackedSurface>(LoadPicturePacked(input));
    return source;
  }
  return ToEngineSources(DecodeInput(input));
}

QByteArray ReadStandardInput() {
  if (::isatty(STDIN_FILENO)) throw Exception("standard input is a terminal, not a picture");
  QByteArray bytes;
  for (;;) {
    const qsizetype done = bytes.size();
    bytes.resize(done + static_cast<qsizetype>(kReadChunk));
    const ssize_t got = ::read(STDIN_FILENO, bytes.data() + done, kReadChunk);
    if (got < 0 && errno == EINTR) {
      bytes.resize(done);
      continue;
    }
    if (got < 0) RaiseHostError(errno);
    bytes.resize(done + got);
    if (got == 0) return bytes;
  }
}

// The sweeps' options: the threads, and the blend the method names.
SweepOptions SweepOptionsOf(const TileOptions& options) {
  SweepOptions sweep_options{options.threads};
  sweep_options.variant = BlendVariantOf(options.method);
  return sweep_options;
}

// The hooks of the tile's sweeps: the progress over all of them, the
// colours' finished rows handed to `rows`.
SweepHooks HooksOf(const TileProgress& progress, BmpRowWriter* rows) {
  SweepHooks hooks;
  if (rows != nullptr) hooks.rows_done = [rows](int first, int count) { rows->RowsDone(first, count); };
  hooks.progress = progress;
  return hooks;
}

// A decoded picture's samples as the periodic tile takes them.
SampleView SamplesOf(DecodedPicture& picture) {
  auto* bytes = reinterpret_cast<std::byte*>(picture.Row(0));
  return {picture.Width(), picture.Height(), picture.Channels(), picture.Depth(),
          {bytes, picture.RowBytes() * static_cast<std::size_t>(picture.Height())}};
}

PeriodicProgress PeriodicProgressOf(const TileProgress& progress) {
  if (!progress) return nullptr;
  return [progress](std::int64_t done, std::int64_t total) {
    if (total > 0) progress(static_cast<std::int32_t>(done * 100 / total));
  };
}

// The colours swept over the picture's own pixels, the alpha into a plane
// of its own.
MadeTile MakeBlendTile(const TileJob& job, const TileOptions& options, const TileProgress& progress, bool measure) {
  StageClock clock;
  EngineSources source = LoadSource(job.input);
  const std::int16_t width = source.colors->Width();
  const std::int16_t height = source.colors->Height();
  // The colours are tiled over the picture's own pixels: one picture's memory.
  PackedSurface& tile = *source.colors;
  // Every pixel is written before the writer reads it; a sweep that stops writes no file.
  std::optional<StripSurface> alpha_tile;
  if (source.alpha) alpha_tile.emplace(StripSurface::Unset(width, height));
  clock.Lap("load");

  MadeTile made{width, height, 8, {}};
  SourceFigures before;
  if (measure) {
    before = MeasureSource(tile);
    clock.Restart();
  }
  const SweepOptions sweep_options = SweepOptionsOf(options);
  const SweepTables tables(width, height, options.coefficient);
  auto sweep = [&](BmpRowWriter* rows) {
    TilePicture({&tile, &tile}, {source.alpha.get(), alpha_tile ? &*alpha_tile : nullptr}, options.coefficient, tables,
                HooksOf(progress, rows), sweep_options);
    source.alpha.reset();
    clock.Lap("sweep");
  };

  // A batch tool, like cp or convert, leaves the flush to the device to the system.
  const bool bmp_file = job.output != kStandardStream && job.format == TileFormat::Bmp;
  if (bmp_file && SweepFinishesRowsEarly(tile, tile, tables, sweep_options)) {
    // The sweep cannot fault, so the file is made before it starts.
    FileReplacement file(job.output, BmpFileSize(width, height), ReplaceSync::kNone);
    if (file.InPlace()) {
      // An old file rewritten in place changes only once the tile is whole.
      sweep(nullptr);
      WriteBmp24(file.Sink(), tile);
    } else {
      // The tile's rows are the new file's, stored as the sweep finishes them.
      BmpRowWriter writer(file.Sink(), tile);
      sweep(&writer);
      writer.Finish();
    }
    file.Commit();
  } else if (bmp_file) {
    sweep(nullptr);
    WriteBmp24(job.output, tile, ReplaceSync::kNone);
  } else {
    sweep(nullptr);
    const TileImage image{tile, alpha_tile ? &*alpha_tile : nullptr, options.threads, source.icc_profile};
    if (job.output == kStandardStream) {
      DescriptorSink out(STDOUT_FILENO);
      WriteTile(out, job.format, image);
    } else {
      WriteTileFile(job.output, job.format, image);
    }
  }
  clock.Lap("write");
  if (measure) made.figures = MeasureTile(before, tile);
  return made;
}

// Every channel of the decoded samples, alpha among them, over the picture
// itself where the depth stays, else into a picture of the tile's depth.
MadeTile MakePeriodicTileOfFile(const TileJob& job, const TileOptions& options, const TileProgress& progress, bool measure) {
  StageClock clock;
  DecodedPicture picture = DecodeInput(job.input);
  // Written without alpha where every pixel is opaque, as the blends write it.
  if (HasAlpha(picture.Layout()) && picture.Opaque()) picture.DropAlpha();
  MadeTile made{picture.Width(), picture.Height(), TileDepth(options, job.format, picture.Depth()), {}};
  clock.Lap("load");

  SourceFigures before;
  if (measure) {
    before = MeasureSource(DecodedColours(picture));
    clock.Restart();
  }
  const PeriodicOptions periodic{options.method.axis, options.threads, PeriodicProgressOf(progress)};
  if (made.depth == picture.Depth()) {
    MakePeriodicTile(SamplesOf(picture), SamplesOf(picture), periodic);
  } else {
    DecodedPicture tile(picture.Width(), picture.Height(), picture.Layout(), made.depth);
    MakePeriodicTile(SamplesOf(picture), SamplesOf(tile), periodic);
    tile.SetIccProfile(picture.TakeIccProfile());
    picture = std::move(tile);
  }
  clock.Lap("periodic");

  if (job.output == kStandardStream) {
    DescriptorSink out(STDOUT_FILENO);
    WritePicture(out, job.format, picture, options.threads);
  } else {
    // As the blend's: a BMP left to the system to flush, the others flushed.
    WritePictureFile(job.output, job.format, picture, options.threads,
                     job.format == TileFormat::Bmp ? ReplaceSync::kNone : ReplaceSync::kBeforeRename);
  }
  clock.Lap("write");
  if (measure) made.figures = MeasureTile(before, DecodedColours(picture));
  return made;
}

}  // namespace

QImage ReadInput(const std::string& input) {
  if (input == kStandardStream) return ReadPictureBytes(ReadStandardInput(), input);
  return ReadPicture(input);
}

MadeTile MakeTile(const TileJob& job, const TileOptions& options, const TileProgress& progress, bool measure) {
  if (options.method.method == TileMethod::kPeriodic) return MakePeriodicTileOfFile(job, options, progress, measure);
  return MakeBlendTile(job, options, progress, measure);
}

MeasuredPicture MeasurePicture(const std::string& input) {
  QImage picture = ReadInput(input);
  const BitmapSurface surface(picture);
  return {surface.Width(), surface.Height(), MeasureSource(surface)};
}

}  // namespace tessmo
