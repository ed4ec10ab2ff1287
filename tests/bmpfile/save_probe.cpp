// Saves a small picture as the window's File > Save does, so that a test can
// record the calls the save makes (strace) in a process of its own.
//   save_probe FILE
#include <cstdio>

#include "bmpfile/bmp_writer.h"
#include "tests/support/test_pictures.h"
#include "tile/exception.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  try {
    tessmo::WriteBmp24(argv[1], 40, 30, tessmo::test::PatternSurface(40, 30));
  } catch (const tessmo::Exception& error) {
    std::fprintf(stderr, "save_probe: %s\n", error.Message().c_str());
    return 1;
  }
  return 0;
}
