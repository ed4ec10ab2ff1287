#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bmpfile/bmp_writer.h"
#include "picture/bitmap_surface.h"
#include "picture/picture_loader.h"
#include "tile/memory_surface.h"
#include "tile/quadrant_sweep.h"

namespace tessmo::test {

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces this (child) process with the built tool.
[[noreturn]] inline void ExecTessmoTile(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(TESSMO_TILE_EXE)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(TESSMO_TILE_EXE, argv.data());
  _exit(127);
}

// Runs the tool with a pseudo-terminal as standard output and error; returns
// what the terminal showed and the exit code (-1 when it did not exit).
inline std::pair<std::string, int> RunOnTerminal(const std::vector<std::string>& args) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) ExecTessmoTile(args);
  std::string screen;
  char buffer[256];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) screen.append(buffer, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return {screen, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A scratch folder per test and the built tool run in it on real files.
class TessmoTile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tessmo-tile-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

  // Arguments with every name that is no option taken as one in the folder.
  std::vector<std::string> InFolder(const std::vector<std::string>& args) const {
    std::vector<std::string> placed;
    for (const std::string& arg : args) placed.push_back(arg.front() == '-' ? arg : Path(arg).string());
    return placed;
  }

  // Runs the tool with standard output and error sent to files (so neither
  // is a terminal) and standard input from `input` (default: /dev/null).
  Outcome Run(const std::vector<std::string>& args, const std::filesystem::path& input = "/dev/null") const {
    const std::filesystem::path out = Path("stdout"), err = Path("stderr");
    const pid_t pid = fork();
    if (pid == 0) {
      const int i = open(input.c_str(), O_RDONLY);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(i, STDIN_FILENO);
      dup2(o, STDOUT_FILENO);
      dup2(e, STDERR_FILENO);
      Exec(args);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
  }

  // Runs the tool with standard output and error into one pipe, so that a
  // file-size limit binds the tool's files alone; `prepare` runs in the child
  // just before the tool starts. A tool killed by a signal says so in `err`.
  Outcome RunPiped(const std::vector<std::string>& args, const std::function<void()>& prepare) const {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      dup2(pipe_ends[1], STDERR_FILENO);
      close(pipe_ends[0]);
      close(pipe_ends[1]);
      prepare();
      Exec(args);
    }
    close(pipe_ends[1]);
    Outcome outcome;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) outcome.err.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.err += "[killed by signal " + std::to_string(WTERMSIG(status)) + "]";
    return outcome;
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  [[noreturn]] static void Exec(const std::vector<std::string>& args) { ExecTessmoTile(args); }

  // A picture on disk with a colour per pixel that no symmetry hides.
  std::filesystem::path WritePicture(const std::string& name, std::int16_t w, std::int16_t h) const {
    MemorySurface picture(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        picture.SetPixel(x, y, MakeColor((x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (y * 53) % 256));
    const std::filesystem::path path = Path(name);
    WriteBmp24(path.string(), w, h, picture);
    return path;
  }

  // What the engine and the writer make of a BMP file, in this process; with
  // a variant, by the literal sweep of that variant.
  std::string ExpectedTile(const std::filesystem::path& input, std::int32_t coefficient,
                           const std::optional<BlendVariant>& literal = std::nullopt) const {
    Picture picture = LoadPicture(input.string());
    BitmapSurface source(picture.Bitmap());
    MemorySurface tile(source.Width(), source.Height());
    if (literal) {
      QuadrantSweepLiteral(source, tile, coefficient, {}, *literal);
    } else {
      QuadrantSweep(source, tile, coefficient);
    }
    const std::filesystem::path expected = Path("expected.bmp");
    WriteBmp24(expected.string(), tile.Width(), tile.Height(), tile);
    return ReadAll(expected);
  }

  std::filesystem::path dir_;
};

}  // namespace tessmo::test
