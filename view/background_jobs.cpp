/*
 * Runs each job on its own thread and brings its results back through the Qt event queue. Start
 * lists a Run and launches its thread; the worker sends reports through Post and its end through
 * Ended, and both look the job up by id when the queued call arrives. The list has no lock, so the
 * public methods belong on the thread this object lives in; workers do not touch it.
 */
#include "view/background_jobs.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include <QMetaObject>

#include "platform/handler_dispatch.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

// Linux keeps 15 characters of a thread's name.
constexpr std::size_t kThreadNameLength = 15;

}  // namespace

struct BackgroundJobs::Run {
  Job job;
  std::thread thread;
  bool live = true;  // neither cancelled nor handed back
};

void BackgroundJobs::Job::Report(std::function<void()> report) const { owner_->Post(id_, std::move(report)); }

BackgroundJobs::BackgroundJobs(QObject* parent) : QObject(parent) {}

BackgroundJobs::~BackgroundJobs() { StopAll(); }

BackgroundJobs::Id BackgroundJobs::Start(const char* name, Work work) {
  auto run = std::make_shared<Run>();
  run->job.owner_ = this;
  run->job.id_ = next_id_++;
  const Id id = run->job.id_;
  const std::string thread_name = std::string(name).substr(0, kThreadNameLength);
  // The run outlives its thread: StopAll joins before it goes.
  run->thread = StartThread([this, run = run.get(), thread_name, work = std::move(work)] {
    pthread_setname_np(pthread_self(), thread_name.c_str());
    Outcome outcome;
    try {
      outcome = work(run->job);
    } catch (...) {
      // Kept as an outcome, the exception is rethrown when Ended dispatches it, and a cancelled
      // job drops it like any other result.
      outcome = [error = std::current_exception()] { std::rethrow_exception(error); };
    }
    const Id ended = run->job.id_;
    QMetaObject::invokeMethod(this, [this, ended, outcome] { Ended(ended, outcome); }, Qt::QueuedConnection);
  });
  // The thread may have finished already, but its Ended is only queued, so it finds the run listed
  // once the event loop resumes.
  runs_.push_back(std::move(run));
  return id;
}

void BackgroundJobs::Post(Id id, std::function<void()> call) {
  QMetaObject::invokeMethod(
      this,
      [this, id, call = std::move(call)] {
        if (Running(id)) Dispatch(call);
      },
      Qt::QueuedConnection);
}

void BackgroundJobs::Ended(Id id, const Outcome& outcome) {
  const auto at = std::find_if(runs_.begin(), runs_.end(), [id](const auto& run) { return run->job.id_ == id; });
  // StopAll may have cleared the list while this call was queued.
  if (at == runs_.end()) return;
  // Holds the run past its erase; erasing before Dispatch lets the outcome see the job as no
  // longer running.
  const std::shared_ptr<Run> run = *at;
  runs_.erase(at);
  run->thread.join();
  if (run->live && outcome) Dispatch(outcome);
}

std::shared_ptr<BackgroundJobs::Run> BackgroundJobs::Find(Id id) const {
  for (const auto& run : runs_) {
    if (run->job.id_ == id) return run;
  }
  return nullptr;
}

void BackgroundJobs::Cancel(Id id) {
  if (const auto run = Find(id)) {
    // A plain bool will do for live, which the worker does not touch; stop_ is atomic because the
    // work may poll it meanwhile.
    run->live = false;
    run->job.stop_ = true;
  }
}

void BackgroundJobs::CancelAll() {
  for (const auto& run : runs_) Cancel(run->job.id_);
}

void BackgroundJobs::StopAll() {
  CancelAll();
  for (const auto& run : runs_) {
    if (run->thread.joinable()) run->thread.join();
  }
  runs_.clear();
}

bool BackgroundJobs::Running(Id id) const {
  const auto run = Find(id);
  return run && run->live;
}

bool BackgroundJobs::Busy() const {
  return std::any_of(runs_.begin(), runs_.end(), [](const auto& run) { return run->live; });
}

}  // namespace tessmo
