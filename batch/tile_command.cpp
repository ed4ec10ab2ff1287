#include "batch/tile_command.h"

#include <unistd.h>

#include <QLoggingCategory>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "batch/detail/command_line.h"
#include "batch/detail/progress_bar.h"
#include "batch/detail/seam_report.h"
#include "batch/detail/tile_jobs.h"
#include "batch/detail/tile_pipeline.h"
#include "fileout/file_error.h"
#include "fileout/interrupt_hold.h"
#include "fileout/standard_output.h"
#include "picture/out_of_memory.h"
#include "version/version.h"

namespace {

constexpr const char* kName = "tessmo-tile";

int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kName, message.c_str(), kName);
  return 2;
}

// Runs `work` and reports its failure as "tessmo-tile: [WHO: ]message";
// false when it failed.
bool Attempt(const std::string& who, const std::function<void()>& work) {
  std::string message;
  try {
    try {
      work();
      return true;
    } catch (const std::bad_alloc&) {
      tessmo::RaiseOutOfMemory();  // the same message as the loader's
    }
  } catch (const tessmo::EFileError& error) {
    message = error.Specific();
  } catch (const tessmo::Exception& error) {
    message = error.Message();
  } catch (const std::exception& error) {
    message = error.what();
  }
  std::fprintf(stderr, "%s: %s%s\n", kName, who.empty() ? "" : (who + ": ").c_str(), message.c_str());
  return false;
}

// Standard output that takes no more: no later line could reach it either,
// so the run ends there, with exit status 1.
struct StandardOutputLost {};

void Print(const std::string& line) {
  if (!tessmo::PrintToStandardOutput(kName, line)) throw StandardOutputLost{};
}

// Help that cannot be written is a failure, as for any command-line tool.
int PrintHelp(const std::string& text) { return tessmo::PrintToStandardOutput(kName, text) ? 0 : 1; }

// The image reader looks at every format plugin; one that cannot be loaded
// (no descriptor left, say) is no concern of a run that reads BMP, and its
// warning would break "a successful run prints nothing".
QLoggingCategory::CategoryFilter previous_filter = nullptr;

void QuietPluginLoader(QLoggingCategory* category) {
  if (previous_filter != nullptr) previous_filter(category);
  if (std::strcmp(category->categoryName(), "qt.core.plugin.loader") == 0) category->setEnabled(QtWarningMsg, false);
}

int RunTiles(const tessmo::CommandLine& line, const std::vector<tessmo::TileJob>& jobs) {
  // The two-operand form keeps its messages without the input's name.
  const bool many = line.pattern.has_value();
  const bool on_terminal = ::isatty(STDERR_FILENO);
  bool failed = false;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const tessmo::TileJob& job = jobs[i];
    std::unique_ptr<tessmo::ProgressBar> bar;
    tessmo::TileProgress progress;
    if (on_terminal) {
      const std::string label = many ? std::to_string(i + 1) + "/" + std::to_string(jobs.size()) + " " + job.input + " " : "";
      bar = std::make_unique<tessmo::ProgressBar>(stderr, label);
      progress = [&bar](std::int32_t value) { bar->Show(value); };
    }
    failed |= !Attempt(many ? job.input : "", [&] {
      const tessmo::MadeTile tile = tessmo::MakeTile(job, line.options, progress, line.report != tessmo::ReportStyle::None);
      bar.reset();
      if (line.report != tessmo::ReportStyle::None) Print(tessmo::TileReportLine(job, line.options, tile, line.report));
    });
  }
  return failed ? 1 : 0;
}

int RunMeasures(const tessmo::CommandLine& line) {
  bool failed = false;
  for (const std::string& input : line.inputs) {
    failed |= !Attempt(input, [&] { Print(tessmo::MeasureReportLine(input, tessmo::MeasurePicture(input), line.report)); });
  }
  return failed ? 1 : 0;
}

// The run, ended early when standard output is lost.
int RunAction(const tessmo::CommandLine& line, const std::vector<tessmo::TileJob>& jobs) {
  try {
    return line.action == tessmo::CommandAction::Measure ? RunMeasures(line) : RunTiles(line, jobs);
  } catch (const StandardOutputLost&) {
    return 1;
  }
}

}  // namespace

namespace tessmo {

int RunTileCommand(int argc, char** argv) {
  // A file-size limit then fails the write with EFBIG, reported as a full disk,
  // instead of killing the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // An interrupted run leaves no unfinished file and stops a shell loop.
  tessmo::RemoveTemporaryFilesOnInterrupt();
  previous_filter = QLoggingCategory::installFilter(QuietPluginLoader);
  tessmo::CommandLine line;
  std::vector<tessmo::TileJob> jobs;
  try {
    line = tessmo::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.action == tessmo::CommandAction::Run) jobs = tessmo::PlanTileJobs(line);
  } catch (const tessmo::UsageError& error) {
    return UsageFailure(error.message);
  }
  switch (line.action) {
    case tessmo::CommandAction::Help:
      return PrintHelp(tessmo::UsageText());
    case tessmo::CommandAction::Version:
      return PrintHelp(tessmo::VersionLine(kName));
    case tessmo::CommandAction::Measure:
    case tessmo::CommandAction::Run:
      break;
  }
  for (const tessmo::TileJob& job : jobs) {
    if (job.output == tessmo::kStandardStream && ::isatty(STDOUT_FILENO)) {
      return UsageFailure("standard output is a terminal: a tile is written there only through a pipe or a file");
    }
  }
  return RunAction(line, jobs);
}

}  // namespace tessmo
