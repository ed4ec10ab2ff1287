#pragma once

namespace tessmo {

// What QImageReader::setAllocationLimit takes, in megabytes, for images of up
// to `largest_bytes` to be read: Qt's default of 128 MB calls valid pictures
// too large. One megabyte over, whichever way Qt compares.
constexpr int QtAllocationLimitMb(long long largest_bytes) {
  constexpr long long kMegabyte = 1 << 20;
  return static_cast<int>((largest_bytes + kMegabyte - 1) / kMegabyte) + 1;
}

}  // namespace tessmo
