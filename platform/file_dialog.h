#pragma once

#include <string>

#include <QString>

class QWidget;

namespace tessmo {

// An open or save dialog that remembers the last name chosen and offers it the
// next time. Names of any length pass through whole.
class FileDialog {
 public:
  enum class Mode { Open, Save };

  // `filter` in the form "description|pattern". An open dialog adds `default_extension`
  // to a name typed without one; a save dialog is given none and replaces an
  // existing file without asking.
  FileDialog(Mode mode, QString filter, QString default_extension, QWidget* owner);

  // Runs the dialog modally; false when the user cancelled.
  bool Execute();
  const std::string& FileName() const { return file_name_; }

  // The filter as the dialog lists it ("BMP Files (*.bmp)").
  QString NameFilter() const;

 private:
  Mode mode_;
  QString filter_;
  QString default_extension_;
  QWidget* owner_;
  std::string file_name_;
};

}  // namespace tessmo
