// The window's Save reaches the device before the new file takes the name:
// without the sync a power cut soon after the rename can leave an empty file.
// The calls the save makes are recorded with strace, in a process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/bmpfile/bmp_bytes.h"
#include "tests/support/temp_folder.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Escaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(BmpWriterSync, SaveSyncsTheNewFileBeforeTheRename) {
  test::TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  test::WriteFileBytes(target, test::Bytes(1000, 0x5A));
  const fs::path log = folder / "calls.log";
  // -y names each descriptor's file; a sanitizer's leak check cannot run traced.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -y -e trace=fsync,fdatasync,rename,renameat,renameat2 -o '" +
                              log.string() + "' '" TESSMO_SAVE_PROBE "' '" + target.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  if (status != 0 && !fs::exists(log)) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "strace cannot run here under the sanitizers";
#else
    FAIL() << "strace did not run: " << command;
#endif
  }
  ASSERT_EQ(status, 0) << command;
  ASSERT_EQ(test::ReadFileBytes(target).size(), 54u + 120u * 30u) << "the save did not complete";

  // The first rename onto the target, and a sync of the renamed file before it.
  const std::regex rename_call("rename(at2?)?\\((AT_FDCWD, )?\"([^\"]+)\", (AT_FDCWD, )?\"" + Escaped(target.string()) + "\".*= 0$");
  const std::vector<std::string> calls = Lines(log);
  std::string temporary;
  std::size_t renamed_at = calls.size();
  for (std::size_t i = 0; i < calls.size() && temporary.empty(); ++i) {
    std::smatch match;
    if (std::regex_search(calls[i], match, rename_call)) {
      temporary = match[3];
      renamed_at = i;
    }
  }
  ASSERT_FALSE(temporary.empty()) << "no rename onto " << target << " among:\n" << Joined(calls);
  bool synced = false;
  for (std::size_t i = 0; i < renamed_at; ++i) {
    const std::string& call = calls[i];
    const bool sync = call.find("fsync(") != std::string::npos || call.find("fdatasync(") != std::string::npos;
    if (sync && call.find("<" + temporary + ">") != std::string::npos && call.rfind("= 0") == call.size() - 3) synced = true;
  }
  EXPECT_TRUE(synced) << temporary << " was renamed without a sync before it; the calls:\n" << Joined(calls);
}

}  // namespace
}  // namespace tessmo
