#include "base/runtime_error.hpp"

#include <utility>

namespace vornel::base {

namespace {

constexpr std::pair<std::uint8_t, std::string_view> kNumberedTexts[] = {
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, "CASE ELSE expected"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {255, "Unprintable error"},
};

std::string_view numbered_text(std::uint8_t number) {
  for (const auto& [n, text] : kNumberedTexts) {
    if (n == number) return text;
  }
  return "Unprintable error";
}

}  // namespace

std::string_view error_text(ErrorKind kind, std::uint8_t number) {
  switch (kind) {
    case ErrorKind::numbered:
      return numbered_text(number);
    case ErrorKind::fatal:
      return number == static_cast<std::uint8_t>(FatalError::string_space_corrupt)
                 ? "String space corrupt"
                 : "Out of stack space";
    case ErrorKind::startup:
      return number == static_cast<std::uint8_t>(StartupError::requires_dos_2_10)
                 ? "Requires DOS 2.10 or later"
                 : "Out of memory";
    case ErrorKind::brk:
      return "*Break*";
  }
  return "Unprintable error";
}

}  // namespace vornel::base
