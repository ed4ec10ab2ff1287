#pragma once

#include <fstream>
#include <string>

#include <QDir>
#include <QString>

namespace tessmo::test {

// Whether a thread of this process is named `name` now (as ps shows it). A
// thread that has ended is gone from /proc even before it is joined.
inline bool ThreadNamed(const std::string& name) {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    std::ifstream comm(QStringLiteral("/proc/self/task/%1/comm").arg(task).toStdString());
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

// The threads of this process now, an ended one no longer among them.
inline int ThreadCount() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace tessmo::test
