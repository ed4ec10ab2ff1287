#pragma once

#include <signal.h>

namespace tessmo {

// For the mains of tessmo-tile and tessmo-view: SIGINT, SIGTERM and SIGHUP
// remove the temporary files being written (TemporaryFileEntry), restore the
// signal's default action and raise it again, so the process ends as the
// signal would have ended it (and a shell loop around it stops too). A
// signal the process ignores stays ignored.
void RemoveTemporaryFilesOnInterrupt();

// While an old file is rewritten in place: SIGINT, SIGTERM and SIGHUP are
// blocked on this thread (and on the threads it starts), and one that comes
// to another thread waits. When the last hold ends, a signal that waited is
// raised again, so the process ends once the file is whole. Where the
// process has no handler for them, one is installed for the hold's time.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();

  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

 private:
  sigset_t saved_mask_;
};

}  // namespace tessmo
