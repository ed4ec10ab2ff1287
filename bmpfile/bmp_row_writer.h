#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "fileout/byte_sink.h"
#include "workers/thread_group.h"

namespace tessmo {

class PackedSurface;

// A picture's uncompressed 24-bit BMP, written while the picture is made:
// the header at once, and each range of rows handed on as finished stored
// at its place in the file, on a thread of its own, while the rest is
// computed. Where the sink stores only in order (a pipe, a device, memory
// that refuses, a file the size limit would cut), and with kInFileOrder,
// every row waits for Finish and goes in file order. The bytes are the same
// either way.
class BmpRowWriter {
 public:
  enum Order { kAsFinished, kInFileOrder };

  // Writes the header; raises what the sink raises.
  BmpRowWriter(ByteSink& sink, const PackedSurface& picture, Order order = kAsFinished);
  // Stops the thread without storing more (for an error path).
  ~BmpRowWriter();

  BmpRowWriter(const BmpRowWriter&) = delete;
  BmpRowWriter& operator=(const BmpRowWriter&) = delete;

  // Rows first .. first + count - 1 of the picture hold their final pixels,
  // which the caller no longer writes. From the thread that made the writer.
  void RowsDone(int first, int count);

  // Stores every row not stored yet and waits for the thread: the file is
  // whole. Raises the first failure of a store.
  void Finish();

 private:
  void Work();
  void Store(int first, int count);
  std::size_t CopyOut(int first, int rows);

  ByteSink& sink_;
  const PackedSurface& picture_;
  std::size_t row_bytes_;  // with its padding
  int piece_rows_ = 0;     // rows copied out at once; 0 for no pixels
  std::vector<std::uint8_t> piece_;
  bool placed_ = false;         // rows go to their places as they are finished
  std::vector<bool> stored_;    // by picture row; the thread's while it runs
  std::mutex mutex_;
  std::condition_variable more_;
  std::vector<std::pair<int, int>> waiting_;  // first row, count
  bool stop_ = false;
  std::exception_ptr failure_;
  ThreadGroup thread_;  // of one, where the system gives it
};

}  // namespace tessmo
