#pragma once

#include <fstream>
#include <string>

#include <QDeadlineTimer>
#include <QDir>
#include <QString>
#include <QThread>

namespace tessmo::test {

// Whether a thread of this process is named `name` now (as ps shows it).
inline bool ThreadNamed(const std::string& name) {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    std::ifstream comm(QStringLiteral("/proc/self/task/%1/comm").arg(task).toStdString());
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

// Whether no thread is named `name` within `milliseconds`: a thread's entry
// in /proc outlives its join by the last steps of its exit, which a loaded
// machine can stretch.
inline bool NoThreadNamedWithin(const std::string& name, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (ThreadNamed(name) && !deadline.hasExpired()) QThread::msleep(1);
  return !ThreadNamed(name);
}

// The threads of this process now, an ended one no longer among them.
inline int ThreadCount() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace tessmo::test
