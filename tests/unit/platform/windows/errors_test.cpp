/*
 * Checks that host_error turns a Win32 error code into the dos::HostError expected for it. Each
 * row of the table becomes a test of its own: the fixture hands the row to the one test body,
 * which compares the two values. Several Win32 codes share one host error, so a host error doesn't
 * tell which code it came from.
 */
#include "platform/windows/errors.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace vornel::platform::windows {
namespace {

using dos::HostError;

struct ErrorCase {
  // Ends the test's name, so it must be unique in the table and hold only letters, digits and
  // underscores, or GoogleTest rejects it.
  const char* name;
  DWORD win32;
  HostError host;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase; without it a failure would show the row as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class WinErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WinErrors, AreToldInTheWordsOfEveryHost) {
  EXPECT_EQ(host_error(GetParam().win32), GetParam().host);
}

// The first row runs as Table/WinErrors.AreToldInTheWordsOfEveryHost/file_not_found.
INSTANTIATE_TEST_SUITE_P(
    Table, WinErrors,
    ::testing::Values(
        ErrorCase{"file_not_found", ERROR_FILE_NOT_FOUND, HostError::not_found},
        ErrorCase{"path_not_found", ERROR_PATH_NOT_FOUND, HostError::path_not_found},
        ErrorCase{"invalid_name", ERROR_INVALID_NAME, HostError::path_not_found},
        ErrorCase{"bad_pathname", ERROR_BAD_PATHNAME, HostError::path_not_found},
        ErrorCase{"directory", ERROR_DIRECTORY, HostError::path_not_found},
        ErrorCase{"too_many_open_files", ERROR_TOO_MANY_OPEN_FILES, HostError::too_many_open},
        ErrorCase{"file_exists", ERROR_FILE_EXISTS, HostError::exists},
        ErrorCase{"already_exists", ERROR_ALREADY_EXISTS, HostError::exists},
        ErrorCase{"disk_full", ERROR_DISK_FULL, HostError::no_room},
        ErrorCase{"handle_disk_full", ERROR_HANDLE_DISK_FULL, HostError::no_room},
        ErrorCase{"lock_violation", ERROR_LOCK_VIOLATION, HostError::lock_held},
        ErrorCase{"sharing_violation", ERROR_SHARING_VIOLATION, HostError::sharing_violation},
        ErrorCase{"write_protect", ERROR_WRITE_PROTECT, HostError::write_protected},
        ErrorCase{"not_ready", ERROR_NOT_READY, HostError::not_ready},
        // The other hardware conditions, 13h to 1Fh, are the hardware failing.
        ErrorCase{"bad_unit", ERROR_BAD_UNIT, HostError::io_error},
        ErrorCase{"crc", ERROR_CRC, HostError::io_error},
        ErrorCase{"write_fault", ERROR_WRITE_FAULT, HostError::io_error},
        ErrorCase{"gen_failure", ERROR_GEN_FAILURE, HostError::io_error},
        ErrorCase{"io_device", ERROR_IO_DEVICE, HostError::io_error},
        // What DOS has no word for is refused.
        ErrorCase{"access_denied", ERROR_ACCESS_DENIED, HostError::access_denied},
        ErrorCase{"invalid_handle", ERROR_INVALID_HANDLE, HostError::access_denied},
        ErrorCase{"broken_pipe", ERROR_BROKEN_PIPE, HostError::access_denied},
        ErrorCase{"not_supported", ERROR_NOT_SUPPORTED, HostError::access_denied}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornel::platform::windows
