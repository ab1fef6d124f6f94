/*
 * Checks dos_failure_of, which turns a Win32 error code into a DOS error, an extended error, a
 * critical-error code and a disk-full flag. Each row of the table pairs one Win32 code with the
 * result expected, which the helpers refused and hardware build for the two common kinds.
 */
#include "platform/windows/win_errors.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/dos.hpp"

namespace vornel::platform::windows {
namespace {

struct ErrorCase {
  const char* name;
  DWORD win32;
  DosFailure dos;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class Win32Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Win32Errors, AreToldAsDosTellsThem) {
  const DosFailure got = dos_failure_of(GetParam().win32);
  const DosFailure& want = GetParam().dos;
  // Compared field by field, so that a failure shows which part differs.
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.extended, want.extended);
  EXPECT_EQ(got.critical, want.critical);
  EXPECT_EQ(got.disk_full, want.disk_full);
}

constexpr std::uint16_t kDenied = dos_error::access_denied;

// A refusal without a critical error or a full disk. The extended code is 0 unless given: a
// sharing violation is access denied, with the detail in the extended code.
DosFailure refused(std::uint16_t error, std::uint16_t extended = 0) {
  return {error, extended, std::nullopt, false};
}
// A device error has access denied as its error, the critical-error code beside it, and an
// extended code 13h above that one: code 2 gives 15h. The cast is needed because the sum is an
// int, which braces refuse to narrow.
DosFailure hardware(std::uint8_t code) {
  return {kDenied, static_cast<std::uint16_t>(0x13 + code), code, false};
}

// A full disk has 0 for both codes and only the flag set. ERROR_FILE_EXISTS and
// ERROR_ALREADY_EXISTS differ: 50h against access denied. GoogleTest builds the test names from
// `name`, so each must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Win32Errors,
    ::testing::Values(
        ErrorCase{"file_not_found", ERROR_FILE_NOT_FOUND, refused(dos_error::file_not_found)},
        ErrorCase{"path_not_found", ERROR_PATH_NOT_FOUND, refused(dos_error::path_not_found)},
        ErrorCase{"too_many_open_files", ERROR_TOO_MANY_OPEN_FILES,
                  refused(dos_error::too_many_open_files)},
        ErrorCase{"access_denied", ERROR_ACCESS_DENIED, refused(kDenied)},
        ErrorCase{"invalid_handle", ERROR_INVALID_HANDLE, refused(dos_error::invalid_handle)},
        ErrorCase{"sharing_violation", ERROR_SHARING_VIOLATION,
                  refused(kDenied, dos_error::sharing_violation)},
        ErrorCase{"lock_violation", ERROR_LOCK_VIOLATION,
                  refused(kDenied, dos_error::lock_violation)},
        ErrorCase{"disk_full", ERROR_DISK_FULL, {0, 0, std::nullopt, true}},
        ErrorCase{"handle_disk_full", ERROR_HANDLE_DISK_FULL, {0, 0, std::nullopt, true}},
        ErrorCase{"write_protect", ERROR_WRITE_PROTECT, hardware(critical::write_protected)},
        ErrorCase{"not_ready", ERROR_NOT_READY, hardware(critical::not_ready)},
        ErrorCase{"crc", ERROR_CRC, hardware(critical::general_failure)},
        ErrorCase{"gen_failure", ERROR_GEN_FAILURE, hardware(critical::general_failure)},
        ErrorCase{"io_device", ERROR_IO_DEVICE, hardware(critical::general_failure)},
        ErrorCase{"write_fault", ERROR_WRITE_FAULT, hardware(critical::write_fault)},
        ErrorCase{"out_of_paper", ERROR_OUT_OF_PAPER, hardware(critical::out_of_paper)},
        ErrorCase{"file_exists", ERROR_FILE_EXISTS, refused(0x50)},
        ErrorCase{"cannot_make", ERROR_CANNOT_MAKE, refused(dos_error::cannot_make_entry)},
        ErrorCase{"invalid_name", ERROR_INVALID_NAME, refused(dos_error::path_not_found)},
        ErrorCase{"directory", ERROR_DIRECTORY, refused(dos_error::path_not_found)},
        ErrorCase{"broken_pipe", ERROR_BROKEN_PIPE, refused(kDenied)},
        ErrorCase{"not_supported", ERROR_NOT_SUPPORTED, refused(0x32)},
        ErrorCase{"already_exists", ERROR_ALREADY_EXISTS, refused(kDenied)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornel::platform::windows
