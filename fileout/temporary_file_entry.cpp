#include "fileout/temporary_file_entry.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace tessmo {

namespace {

// Far more files than any program writes at once.
constexpr int kPlaces = 16;

enum PlaceState : int { kFree, kFilling, kRecorded };

// Plain memory and lock-free atomics only: the handler reads it at any moment.
struct Place {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

Place places[kPlaces];

}  // namespace

TemporaryFileEntry::TemporaryFileEntry(const std::string& path) noexcept {
  if (path.size() >= PATH_MAX) return;  // no such file can be made either
  for (int i = 0; i < kPlaces; ++i) {
    int expected = kFree;
    if (!places[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(places[i].path, path.c_str(), path.size() + 1);
    places[i].state.store(kRecorded, std::memory_order_release);
    place_ = i;
    return;
  }
}

TemporaryFileEntry::~TemporaryFileEntry() {
  if (place_ >= 0) places[place_].state.store(kFree, std::memory_order_release);
}

void RemoveRecordedFiles() noexcept {
  for (Place& place : places) {
    if (place.state.load(std::memory_order_acquire) == kRecorded) (void)::unlink(place.path);
  }
}

}  // namespace tessmo
