#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

namespace tessmo {

// Work the interface must not wait for, each piece on a thread of its own
// (started through StartThread and named, as ps and /proc show it). What a
// piece hands back runs on the interface thread, through Dispatch, unless
// the job was cancelled meanwhile: cancelling asks the work to stop where it
// can and drops whatever it hands back, at once, so work that cannot stop is
// let finish and thrown away. Ending the owner stops every job and waits for
// its thread.
class BackgroundJobs : public QObject {
  Q_OBJECT

 public:
  using Id = std::uint64_t;
  // What the work sees of its job.
  class Job {
   public:
    // Set once the job is cancelled: the work should stop where it can.
    const std::atomic<bool>& Stop() const { return stop_; }
    bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
    // Runs `report` on the interface thread soon, unless the job is cancelled by then.
    void Report(std::function<void()> report) const;

   private:
    friend class BackgroundJobs;
    BackgroundJobs* owner_ = nullptr;
    Id id_ = 0;
    std::atomic<bool> stop_{false};
  };
  // Runs on the interface thread once the work has returned.
  using Outcome = std::function<void()>;
  using Work = std::function<Outcome(const Job& job)>;

  explicit BackgroundJobs(QObject* parent = nullptr);
  ~BackgroundJobs() override;

  // `name` names the thread (15 characters at most count). A work that
  // raises has its exception raised on the interface thread instead.
  Id Start(const char* name, Work work);
  void Cancel(Id id);
  void CancelAll();
  // CancelAll, then waits for every thread to end.
  void StopAll();
  // Started, and neither cancelled nor handed back yet.
  bool Running(Id id) const;
  bool Busy() const;

 private:
  struct Run;

  void Post(Id id, std::function<void()> call);
  void Ended(Id id, const Outcome& outcome);
  std::shared_ptr<Run> Find(Id id) const;

  std::vector<std::shared_ptr<Run>> runs_;
  Id next_id_ = 1;
};

}  // namespace tessmo
