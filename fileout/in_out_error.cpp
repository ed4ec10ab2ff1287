/*
 * Builds the error from its code: MessageFor picks the general text for the base class, while the
 * specific text is passed on as given and may be empty.
 */
#include "fileout/in_out_error.h"

#include <string>
#include <utility>

namespace tessmo {

EInOutError::EInOutError(int code, std::string specific)
    : EFileError(MessageFor(code), std::move(specific)), code_(code) {}

std::string EInOutError::MessageFor(int code) {
  switch (code) {
    case kFileNotFound: return "ファイルが見つかりません";
    case kInvalidFileName: return "不正なファイル名です";
    case kTooManyOpenFiles: return "オープンしたファイルが多すぎます";
    case kAccessDenied: return "ファイルへのアクセスが拒否されました";
    case kInvalidDrive: return "無効なドライブです";
    case kReadPastEnd: return "ファイルの末尾以降を読み込みました";
    case kDiskFull: return "ディスクがいっぱいです";
    case kNotANumber: return "入力値が数値ではありません";
    // An unlisted code keeps its number visible: 28 gives "I/O エラー (28)".
    default: return "I/O エラー (" + std::to_string(code) + ")";
  }
}

}  // namespace tessmo
