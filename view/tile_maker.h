#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include <QImage>
#include <QObject>

namespace tessmo {

// Makes tiles on a thread of its own, one at a time, with the engine's sweep
// on all cores. A run asked for while one is going cancels it and starts when
// it has stopped; only the newest request is kept.
class TileMaker : public QObject {
  Q_OBJECT

 public:
  explicit TileMaker(QObject* parent = nullptr);
  ~TileMaker() override;

  void Start(const QImage& source, std::int32_t coefficient);
  // Stops the running run (and drops a waiting one); it ends with Cancelled().
  void Cancel();
  bool Busy() const { return static_cast<bool>(running_); }

 signals:
  void Progress(int percent);
  // `source_key` is the cacheKey() of the picture the tile was made of.
  void Finished(const QImage& tile, int coefficient, qint64 source_key);
  void Cancelled();
  void Failed(const std::exception_ptr& error);

 private:
  struct Request {
    QImage source;
    std::int32_t coefficient;
  };
  struct Run;

  void Launch(Request request);
  void Ended(const std::shared_ptr<Run>& run);

  std::shared_ptr<Run> running_;
  std::optional<Request> waiting_;
};

}  // namespace tessmo
