#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include <QImage>
#include <QObject>

#include "methods/tile_method.h"
#include "view/background_jobs.h"

namespace tessmo {

class TileMemory;

// Makes tiles on a thread of its own on all cores, by the method chosen:
// the blends swept straight from the picture's memory into the tile's, the
// periodic tile from the picture's 8-bit samples, each as tessmo-tile makes
// them. One run at a time: a run asked for while one is going takes its
// place, and the one it replaces is thrown away unreported.
class TileMaker : public QObject {
  Q_OBJECT

 public:
  // The maker's thread is named so (and the sweep's workers after it).
  static constexpr const char* kThreadName = "tessmo tile";

  // The thread that takes a large picture's tile memory ahead.
  static constexpr const char* kMemoryThreadName = "tessmo memory";
  // Pictures of more pixels than this have their tile memory taken ahead.
  static constexpr long long kAheadPixels = 4LL * 1024 * 1024;

  explicit TileMaker(QObject* parent = nullptr);
  ~TileMaker() override;

  // A new picture has been painted: the memory of its first blended tile is
  // taken ahead, in the background, where the picture is large.
  void PictureShown(const QImage& source);
  // Lets go of whatever was taken ahead for the picture before.
  void LetGoAhead();

  // `coefficient` shapes the blends only.
  void Start(const QImage& source, const MethodChoice& choice, std::int32_t coefficient);
  // The run going on ends with Cancelled() at once, and its tile is thrown
  // away, even one already made and not yet handed over.
  void Cancel();
  // Cancel(), and wait for the run's threads to end.
  void Stop();
  bool Busy() const { return jobs_.Running(run_); }

 signals:
  // 0 to 99 while the tile is made, over all of its work; it is whole once
  // Finished() hands it over.
  void Progress(int percent);
  // `source_key` is the cacheKey() of the picture the tile was made of.
  void Finished(const QImage& tile, int coefficient, qint64 source_key);
  void Cancelled();
  void Failed(const std::exception_ptr& error);

 private:
  BackgroundJobs jobs_;
  BackgroundJobs::Id run_ = 0;
  BackgroundJobs::Id taking_ = 0;
  std::shared_ptr<TileMemory> ahead_;
};

}  // namespace tessmo
