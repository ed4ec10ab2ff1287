#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fileout/byte_sink.h"
#include "fileout/file_sink.h"
#include "fileout/interrupt_hold.h"
#include "fileout/temporary_file_entry.h"

namespace tessmo {

// Whether the new file's bytes reach the device before it takes the name.
// Without it a power cut soon after the rename may leave an empty file on
// file systems that order data after metadata; on a 4096 x 4096 tile it
// costs about 75 ms on 110 ms, so it is the default.
enum class ReplaceSync { kNone, kBeforeRename };

// A file replaced in one step, so that the name holds its old file or the
// complete new one of `size` bytes, never a part: the bytes go to a new file
// beside the target (".NAME.tessmo-unfinished-XXXXXX", created exclusively,
// private until it has the old file's bits), which Commit renames over it.
// It is recorded while it is there (TemporaryFileEntry), for the programs
// whose interrupt handlers remove it. Destroyed without Commit (an exception from the write, say), it removes
// that file. Host failures raise EInOutError with the code of the failing
// call; a directory as the target raises one that says so.
//
// An existing target keeps its permission bits (and its owner and group
// where the process may set them); a symbolic link stays and the file it
// ends at is replaced. Devices and pipes are written as they are.
//
// Where the folder takes no new file and the target is writable, the old
// file itself is rewritten. It stays whole when the failure can be foreseen:
// the new size is checked against the file-size limit and reserved on the
// disk before the first byte changes, and a disk full or a limit too small
// refuses at once as a full disk. Only an I/O error in the middle of the
// writes (or a file system that needs new room to overwrite) can cut it.
class FileReplacement {
 public:
  FileReplacement(const std::string& file_name, std::uint64_t size, ReplaceSync sync = ReplaceSync::kBeforeRename);
  ~FileReplacement();

  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Whether the old file itself is rewritten.
  bool InPlace() const noexcept { return way_ == Way::kRewrite; }

  // Where the `size` bytes go. In place, the old file changes from here on:
  // SIGINT, SIGTERM and SIGHUP wait (InterruptHold) until Commit or the end.
  ByteSink& Sink();

  // The new file takes the name: renamed over the old one, or the old one
  // cut to `size` after the last write. Raises what the close or the rename
  // raises.
  void Commit();

 private:
  enum class Way { kNewFile, kRewrite, kAsItIs };

  void MakeTemporary(const std::string& target);
  void OpenForRewrite(const std::string& target);

  Way way_ = Way::kNewFile;
  std::uint64_t size_;
  ReplaceSync sync_;
  std::string target_;
  std::optional<struct stat> old_;
  std::string temp_;  // while it is there to be removed
  std::optional<TemporaryFileEntry> entry_;
  std::unique_ptr<FileSink> sink_;
  std::optional<InterruptHold> hold_;
};

// The bytes `write` gives its sink, `size` of them, through a FileReplacement.
void ReplaceFile(const std::string& file_name, std::uint64_t size, const std::function<void(ByteSink&)>& write,
                 ReplaceSync sync = ReplaceSync::kBeforeRename);

}  // namespace tessmo
