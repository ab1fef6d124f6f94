#pragma once

#include <cstdint>
#include <string_view>

namespace vornel::base {

// Where in the dialogue a failing operation was requested: a segment value
// naming the dialogue's code and an offset naming the request point.
struct Location {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The four kinds of failure that end the program.
enum class ErrorKind : std::uint8_t { numbered, fatal, startup, brk };

// The fatal and start-up conditions, numbered within their kind.
enum class FatalError : std::uint8_t { string_space_corrupt = 1, out_of_stack_space = 2 };
enum class StartupError : std::uint8_t { requires_dos_2_10 = 1, out_of_memory = 2 };

// Numbered errors that the system raises.
namespace err {
inline constexpr std::uint8_t illegal_function_call = 5;
inline constexpr std::uint8_t overflow = 6;
inline constexpr std::uint8_t out_of_memory = 7;
inline constexpr std::uint8_t division_by_zero = 11;
inline constexpr std::uint8_t type_mismatch = 13;
inline constexpr std::uint8_t out_of_string_space = 14;
inline constexpr std::uint8_t device_timeout = 24;
inline constexpr std::uint8_t device_fault = 25;
inline constexpr std::uint8_t out_of_paper = 27;
inline constexpr std::uint8_t internal_error = 51;
inline constexpr std::uint8_t bad_file_name_or_number = 52;
inline constexpr std::uint8_t file_not_found = 53;
inline constexpr std::uint8_t bad_file_mode = 54;
inline constexpr std::uint8_t file_already_open = 55;
inline constexpr std::uint8_t device_io_error = 57;
inline constexpr std::uint8_t disk_full = 61;
inline constexpr std::uint8_t input_past_end = 62;
inline constexpr std::uint8_t bad_file_name = 64;
inline constexpr std::uint8_t too_many_files = 67;
inline constexpr std::uint8_t device_unavailable = 68;
inline constexpr std::uint8_t permission_denied = 70;
inline constexpr std::uint8_t disk_not_ready = 71;
inline constexpr std::uint8_t disk_media_error = 72;
inline constexpr std::uint8_t path_file_access_error = 75;
inline constexpr std::uint8_t path_not_found = 76;
}  // namespace err

// A failure: raised where an operation fails, caught only by the ending (and
// by prompted entry around its field conversion). The location is filled in
// by the ending from the dialogue's current request point.
struct RuntimeError {
  ErrorKind kind = ErrorKind::numbered;
  std::uint8_t number = 0;
  Location location{};

  static RuntimeError numbered(std::uint8_t n) { return {ErrorKind::numbered, n, {}}; }
  static RuntimeError fatal(FatalError f) {
    return {ErrorKind::fatal, static_cast<std::uint8_t>(f), {}};
  }
  static RuntimeError startup(StartupError s) {
    return {ErrorKind::startup, static_cast<std::uint8_t>(s), {}};
  }
  static RuntimeError brk() { return {ErrorKind::brk, 0, {}}; }
};

// Throws the numbered error n.
[[noreturn]] inline void raise_error(std::uint8_t n) {
  throw RuntimeError::numbered(n);
}

// The text of an error of the given kind and number; "Unprintable error" for
// a numbered error without a text of its own.
std::string_view error_text(ErrorKind kind, std::uint8_t number);

}  // namespace vornel::base
