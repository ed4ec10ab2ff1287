#pragma once

#include <functional>
#include <string>

#include "fileout/byte_sink.h"

namespace tessmo {

// Whether the new file's bytes reach the device before it takes the name.
// Without it a power cut soon after the rename may leave an empty file on
// file systems that order data after metadata; on a 4096 x 4096 tile it
// costs about 75 ms on 110 ms, so it is the default.
enum class ReplaceSync { kNone, kBeforeRename };

// Stores the bytes `write` gives its sink under file_name, so that the name
// holds its old file or the complete new one, never a part: the bytes go to a
// new file beside the target (".NAME.XXXXXX", created exclusively), which is
// closed and renamed over it. On any failure, an exception from `write`
// included, that file is removed and the exception passes on; host failures
// raise EInOutError with the code of the failing call.
//
// An existing target keeps its permission bits (and its owner and group where
// the process may set them); a symbolic link stays and the file it ends at is
// replaced. Where no new file may be made beside a target that exists, and for
// targets that are not regular files (devices, pipes), the target is
// truncated and written in place.
void ReplaceFile(const std::string& file_name, const std::function<void(ByteSink&)>& write,
                 ReplaceSync sync = ReplaceSync::kBeforeRename);

}  // namespace tessmo
