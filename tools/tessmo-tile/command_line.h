#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tile/sweep_options.h"

namespace tessmo {

struct TileOptions {
  std::int32_t coefficient = 20;  // the window's initial value
  int threads = DefaultThreadCount();
  std::string input;
  std::string output;
};

enum class CommandAction { Run, Help, Version };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  TileOptions options;
};

// Raised for anything the command line does not allow; main() exits 2 with it.
struct UsageError {
  std::string message;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace tessmo
