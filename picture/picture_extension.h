#pragma once

#include <string>

namespace tessmo {

// The characters after the last "." of the file-name part of `file_name`
// (UTF-8), ASCII letters upper-cased, when there are at most three of them;
// otherwise "".
std::string PictureExtension(const std::string& file_name);

}  // namespace tessmo
