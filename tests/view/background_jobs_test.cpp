// Work off the interface thread: what it hands back runs on the interface
// thread, unless the job was cancelled, even after the work has returned;
// a work that raises has its error shown; ending the jobs waits for their
// threads, which are named.
#include <pthread.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <string>

#include "../ui/modal_answerer.h"
#include "platform/abort_error.h"
#include "tests/support/thread_names.h"
#include "view/background_jobs.h"

using tessmo::BackgroundJobs;
using tessmo::test::ThreadNamed;

namespace {

// The polling waits below stop as soon as their condition holds, so the full ten seconds pass only
// when a check is about to fail.
constexpr int kWaitMs = 10000;

// Linux keeps at most 15 characters of a thread name plus the terminating zero, hence the 16
// bytes; "tessmo test job" has exactly 15 and comes back whole.
std::string OwnThreadName() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

}  // namespace

class BackgroundJobsTest : public QObject {
  Q_OBJECT

 private slots:
  void outcomeRunsOnTheInterfaceThread();
  void cancelThrowsAwayWhatTheWorkHandsBack();
  void anErrorOfTheWorkIsShown();
  void stopAllWaitsForEveryThread();
};

void BackgroundJobsTest::outcomeRunsOnTheInterfaceThread() {
  BackgroundJobs jobs;
  std::string worker_name;
  bool worker_was_interface = true;
  bool outcome_on_interface = false;
  int reports = 0;
  const BackgroundJobs::Id id = jobs.Start("tessmo test job", [&](const BackgroundJobs::Job& job) -> BackgroundJobs::Outcome {
    worker_name = OwnThreadName();
    worker_was_interface = QThread::currentThread() == qApp->thread();
    job.Report([&] { ++reports; });
    return [&] { outcome_on_interface = QThread::currentThread() == qApp->thread(); };
  });
  // No events have been taken since Start, so the outcome cannot have run yet: the job must count
  // as running even if its work has already returned.
  QVERIFY(jobs.Running(id));
  // This wait also takes events, which lets the queued report and outcome run here. The plain
  // variables the worker writes are read only once no job is left.
  QTRY_VERIFY_WITH_TIMEOUT(!jobs.Busy(), kWaitMs);
  QCOMPARE(worker_name, std::string("tessmo test job"));
  QVERIFY(!worker_was_interface);
  QVERIFY(outcome_on_interface);
  QCOMPARE(reports, 1);
}

void BackgroundJobsTest::cancelThrowsAwayWhatTheWorkHandsBack() {
  BackgroundJobs jobs;
  // Atomic because this thread polls it while the worker sets it.
  std::atomic<bool> returned{false};
  bool outcome_ran = false;
  bool report_ran = false;
  const BackgroundJobs::Id id = jobs.Start("tessmo quick job", [&](const BackgroundJobs::Job& job) -> BackgroundJobs::Outcome {
    job.Report([&] { report_ran = true; });
    returned = true;
    return [&] { outcome_ran = true; };
  });
  // The work has returned and its thread has ended, but nothing it handed
  // back has run yet: no events are taken while waiting.
  QDeadlineTimer deadline(kWaitMs);
  while (!(returned && !ThreadNamed("tessmo quick job")) && !deadline.hasExpired()) QThread::msleep(1);
  QVERIFY(returned);
  jobs.Cancel(id);
  QVERIFY(!jobs.Running(id));
  // Takes events for a while, so that anything still queued gets its chance to run; without this
  // the two checks below would pass even if Cancel discarded nothing.
  QTest::qWait(50);
  QVERIFY(!outcome_ran);
  QVERIFY(!report_ran);
}

void BackgroundJobsTest::anErrorOfTheWorkIsShown() {
  ModalAnswerer answerer;
  // The answer is arranged before the job starts, so it is ready whenever the error box opens.
  answerer.Expect(ModalAnswerer::PressOk());
  BackgroundJobs jobs;
  jobs.Start("tessmo failing", [](const BackgroundJobs::Job&) -> BackgroundJobs::Outcome {
    throw std::runtime_error("no such thing");
  });
  QTRY_VERIFY_WITH_TIMEOUT(answerer.AllAnswered() && !jobs.Busy(), kWaitMs);
  QCOMPARE(answerer.seen.size(), std::size_t(1));
  QVERIFY2(answerer.seen.front().text.contains(QStringLiteral("no such thing")), qPrintable(answerer.seen.front().text));
}

void BackgroundJobsTest::stopAllWaitsForEveryThread() {
  // Declared outside the block, so both counters are destroyed after the jobs whose workers refer
  // to them.
  std::atomic<int> running{0};
  std::atomic<int> saw_stop{0};
  {
    BackgroundJobs jobs;
    for (int i = 0; i < 3; ++i) {
      jobs.Start("tessmo long job", [&](const BackgroundJobs::Job& job) -> BackgroundJobs::Outcome {
        ++running;
        while (!job.Stopped()) QThread::msleep(1);
        ++saw_stop;
        return {};
      });
    }
    // All three workers must be inside their loops before StopAll, or the count of those that saw
    // the stop could not be relied on to reach 3.
    QTRY_COMPARE_WITH_TIMEOUT(running.load(), 3, kWaitMs);
    QVERIFY(ThreadNamed("tessmo long job"));
    jobs.StopAll();
    // Compared once, with no retry: each worker must have got past its loop by the time StopAll
    // returns.
    QCOMPARE(saw_stop.load(), 3);
    QVERIFY(tessmo::test::NoThreadNamedWithin("tessmo long job", kWaitMs));
    QVERIFY(!jobs.Busy());
  }
}

QTEST_MAIN(BackgroundJobsTest)
#include "background_jobs_test.moc"
