// Reads pictures as tessmo-tile and tessmo-view do (DecodePicture), and
// nothing else, so that a process of it can be timed against ImageMagick's
// "convert FILE null:".
//
//   bench_read_picture FILE...               one read of each, silent
//   bench_read_picture --repeat N FILE...    N reads of each, the median
//                                            milliseconds of a read printed
//   bench_read_picture --shown FILE...       one ReadPicture of each: the
//                                            QImage the viewer shows
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/read_picture.h"
#include "tile/exception.h"

namespace {

double ReadMilliseconds(const std::string& file) {
  const auto start = std::chrono::steady_clock::now();
  const tessmo::DecodedPicture picture = tessmo::DecodePicture(file);
  const auto end = std::chrono::steady_clock::now();
  if (picture.Width() <= 0) std::abort();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void ReadShown(const std::string& file) {
  if (tessmo::ReadPicture(file).isNull()) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 0;
  int first = 1;
  const bool shown = argc > 1 && std::string(argv[1]) == "--shown";
  if (shown) first = 2;
  if (argc > 2 && std::string(argv[1]) == "--repeat") {
    repeat = std::atoi(argv[2]);
    first = 3;
  }
  try {
    for (int i = first; i < argc; ++i) {
      if (shown) {
        ReadShown(argv[i]);
        continue;
      }
      if (repeat <= 0) {
        ReadMilliseconds(argv[i]);
        continue;
      }
      std::vector<double> times;
      for (int r = 0; r < repeat; ++r) times.push_back(ReadMilliseconds(argv[i]));
      std::sort(times.begin(), times.end());
      std::printf("%s %.1f\n", argv[i], times[times.size() / 2]);
    }
  } catch (const tessmo::Exception& error) {
    std::fprintf(stderr, "bench_read_picture: %s\n", error.Message().c_str());
    return 1;
  }
  return 0;
}
