#include "fileout/interrupt_hold.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <mutex>

#include "fileout/temporary_file_entry.h"

namespace tessmo {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kInterruptCount = sizeof kInterrupts / sizeof kInterrupts[0];

std::atomic<int> holds{0};
std::atomic<int> waiting_signal{0};
// Guards the handlers' installation, never taken by the handler.
std::mutex installation;
// Installed by a hold, and so taken away when the last hold ends.
bool installed_by_hold[kInterruptCount] = {};

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

void OnInterrupt(int signal) {
  if (holds.load() > 0) {
    waiting_signal.store(signal);
    return;
  }
  RemoveRecordedFiles();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  (void)::sigaction(signal, &fallback, nullptr);
  // Blocked until the handler returns, then it ends the process.
  (void)::raise(signal);
}

// Only over the default action: an ignored signal stays ignored and another
// handler stays in charge. True when the handler was installed.
bool Install(int signal) {
  struct sigaction old {};
  if (::sigaction(signal, nullptr, &old) != 0) return false;
  if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) return false;
  struct sigaction ours {};
  ours.sa_handler = OnInterrupt;
  ours.sa_mask = InterruptSet();
  ours.sa_flags = SA_RESTART;
  return ::sigaction(signal, &ours, nullptr) == 0;
}

void Uninstall(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  (void)::sigaction(signal, &fallback, nullptr);
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
  const std::lock_guard lock(installation);
  for (std::size_t i = 0; i < kInterruptCount; ++i) {
    if (installed_by_hold[i]) {
      installed_by_hold[i] = false;  // kept from now on
    } else {
      (void)Install(kInterrupts[i]);
    }
  }
}

InterruptHold::InterruptHold() {
  const sigset_t set = InterruptSet();
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_mask_);
  const std::lock_guard lock(installation);
  if (holds.fetch_add(1) > 0) return;
  for (std::size_t i = 0; i < kInterruptCount; ++i) installed_by_hold[i] = Install(kInterrupts[i]);
}

InterruptHold::~InterruptHold() {
  {
    const std::lock_guard lock(installation);
    if (holds.fetch_sub(1) == 1) {
      for (std::size_t i = 0; i < kInterruptCount; ++i) {
        if (installed_by_hold[i]) Uninstall(kInterrupts[i]);
        installed_by_hold[i] = false;
      }
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  if (holds.load() > 0) return;
  if (const int signal = waiting_signal.exchange(0); signal != 0) (void)::raise(signal);
}

}  // namespace tessmo
