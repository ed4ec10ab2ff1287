/*
 * Checks two mappings row by row: from an error code to the Japanese text a user reads, and from a
 * host errno to such a code. The message rows build EInOutError directly from a number. The errno
 * rows go through the conversion function and through the call that throws, and both must give the
 * same code.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "fileout/host_error_code.h"
#include "fileout/in_out_error.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

// The texts the user reads, one per code, and the numbered text for the rest.
struct MessageCase {
  std::string name;
  int code;
  std::string message;
};

// GoogleTest prints a failing row through this operator, so the code and its text appear in the
// report.
std::ostream& operator<<(std::ostream& os, const MessageCase& c) { return os << c.code << " -> " << c.message; }

using InOutErrorMessage = testing::TestWithParam<MessageCase>;

TEST_P(InOutErrorMessage, CodeChoosesTheMessage) {
  const MessageCase& c = GetParam();
  const EInOutError error(c.code);
  EXPECT_EQ(error.Code(), c.code);
  EXPECT_EQ(error.Message(), c.message);
  EXPECT_STREQ(error.what(), c.message.c_str());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Named, InOutErrorMessage, testing::Values(
    MessageCase{"FileNotFound",     2, "ファイルが見つかりません"},
    MessageCase{"InvalidName",      3, "不正なファイル名です"},
    MessageCase{"TooManyOpen",      4, "オープンしたファイルが多すぎます"},
    MessageCase{"AccessDenied",     5, "ファイルへのアクセスが拒否されました"},
    MessageCase{"InvalidDrive",    15, "無効なドライブです"},
    MessageCase{"ReadPastEnd",    100, "ファイルの末尾以降を読み込みました"},
    MessageCase{"DiskFull",       101, "ディスクがいっぱいです"},
    MessageCase{"NotANumber",     106, "入力値が数値ではありません"}
), test::CaseName());

// Codes around the named ones: 6 falls in the gap between 5 and 15, 107 lies just past 106, and -1
// must keep its sign in the text.
INSTANTIATE_TEST_SUITE_P(Numbered, InOutErrorMessage, testing::Values(
    MessageCase{"Zero",             0, "I/O エラー (0)"},
    MessageCase{"BetweenNamed",     6, "I/O エラー (6)"},
    MessageCase{"AboveNamed",     107, "I/O エラー (107)"},
    MessageCase{"Negative",        -1, "I/O エラー (-1)"}
), test::CaseName());
// clang-format on

// Host errors the file tests cannot provoke on an ordinary machine.
struct HostCase {
  std::string name;
  int host_errno;
  // EDQUOT shares 101 with a full disk, while ESTALE has no code of its own and comes through as
  // the errno itself.
  int code;
};

std::ostream& operator<<(std::ostream& os, const HostCase& c) {
  return os << "errno " << c.host_errno << " -> " << c.code;
}

using HostErrorCode = testing::TestWithParam<HostCase>;

TEST_P(HostErrorCode, MapsToTheTableCode) {
  const HostCase& c = GetParam();
  EXPECT_EQ(InOutCodeFromErrno(c.host_errno), c.code);
  try {
    RaiseHostError(c.host_errno);
    // Reached only if nothing was thrown; an exception of another type passes the catch below and
    // also fails the test.
    FAIL() << "RaiseHostError returned";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code(), c.code);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Unreachable, HostErrorCode, testing::Values(
    HostCase{"SystemFileTable", ENFILE,  4},
    HostCase{"ReadOnlyMount",   EROFS,   5},
    HostCase{"NotPermitted",    EPERM,   5},
    HostCase{"QuotaExceeded",   EDQUOT,  101},
    HostCase{"OtherKeepsIt",    ESTALE,  ESTALE}
), test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
