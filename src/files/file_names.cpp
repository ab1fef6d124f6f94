#include "files/file_names.hpp"

#include <array>

#include "base/runtime_error.hpp"
#include "base/text.hpp"
#include "platform/dos/names.hpp"

namespace vornel::files {

using base::raise_error;
using base::upper;
namespace err = base::err;

namespace {

constexpr std::array<std::string_view, 9> kDeviceNames{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                       "LPT1", "LPT2", "LPT3", "PIPE"};

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool has_device_form(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  std::string first4;
  for (char c : name.substr(0, 4)) first4 += upper(c);
  for (auto device : kDeviceNames) {
    if (first4 == device) return true;
  }
  return false;
}

// Builds the full path one character at a time, keeping the state of the
// part being written. Beside it, the same path with its parts as written.
class PathBuilder {
 public:
  explicit PathBuilder(std::string start)
      : result_(start),
        written_(std::move(start)),
        part_start_(result_.size()),
        written_part_start_(written_.size()) {}

  void add(char written) {
    const char c = upper(written);
    if (dots_ > 0) {
      continue_dot_part(c);
      return;
    }
    if (is_separator(c)) {
      append(c);
      start_part();
      return;
    }
    if (c == '.') {
      if (part_empty()) {
        append(c);
        dots_ = 1;
        return;
      }
      if (!rule_.dot()) raise_error(err::bad_file_name);
      append(c);
      return;
    }
    if (platform::dos::forbidden_in_name(static_cast<unsigned char>(c))) {
      raise_error(err::bad_file_name);
    }
    if (c == '*' || c == '?') wildcard_ = true;
    switch (rule_.next()) {
      case platform::dos::EightThree::Next::dot_then_keep:
        append_shortened('.');
        [[fallthrough]];
      case platform::dos::EightThree::Next::keep:
        append_shortened(c);
        break;
      case platform::dos::EightThree::Next::drop:
        // A surplus extension character is dropped, but counts against the
        // length as it arrives.
        if (result_.size() + 1 > kMaxFullPath) raise_error(err::bad_file_name);
        break;
    }
    written_ += written;
  }

  FullPath finish() {
    if (dots_ > 0) end_dot_part();
    if (wildcard_) raise_error(err::bad_file_name);
    return {std::move(result_), false, std::move(written_)};
  }

 private:
  // A character that the path has as it was written.
  void append(char c) {
    append_shortened(c);
    written_ += c;
  }

  // A character of the path in DOS form only.
  void append_shortened(char c) {
    result_ += c;
    if (result_.size() > kMaxFullPath) raise_error(err::bad_file_name);
  }

  bool part_empty() const { return result_.size() == part_start_; }

  void start_part() {
    part_start_ = result_.size();
    written_part_start_ = written_.size();
    rule_ = {};
    wildcard_ = false;
    dots_ = 0;
  }

  // A part that began with a dot: "." or "..", then a separator or the end.
  void continue_dot_part(char c) {
    if (c == '.') {
      if (dots_ == 2) raise_error(err::bad_file_name);
      append(c);
      dots_ = 2;
      return;
    }
    if (!is_separator(c)) raise_error(err::bad_file_name);
    end_dot_part();
  }

  // Takes "." out of the result, or climbs one part up for "..".
  void end_dot_part() {
    const bool climb = dots_ == 2;
    result_.resize(part_start_);
    written_.resize(written_part_start_);
    if (climb) {
      const std::size_t previous = previous_part(result_);
      if (previous == std::string::npos || previous < root_end()) {
        raise_error(err::bad_file_name);
      }
      result_.resize(previous + 1);
      written_.resize(previous_part(written_) + 1);
    }
    start_part();
  }

  // `path` ends with the separator before a "..": the separator before the
  // part that it climbs out of.
  static std::size_t previous_part(const std::string& path) {
    return path.find_last_of("\\/", path.size() - 2);
  }

  // Index just past the root separator ("C:\").
  std::size_t root_end() const { return 2; }

  std::string result_;
  std::string written_;  // the path with its parts as written
  std::size_t part_start_;
  std::size_t written_part_start_;
  platform::dos::EightThree rule_;  // the 8.3 rule of the part being written
  bool wildcard_ = false;
  int dots_ = 0;
};

}  // namespace

FullPath full_path(std::string_view name, platform::Dos& dos) {
  if (name.empty()) raise_error(err::bad_file_name_or_number);
  if (has_device_form(name)) return {std::string(name.substr(0, 4)), true, {}};

  std::uint8_t drive = 0;  // 0: the current drive
  char letter = static_cast<char>('A' + dos.current_drive());
  if (name.size() >= 2 && name[1] == ':') {
    letter = upper(name[0]);
    drive = static_cast<std::uint8_t>(letter - 'A' + 1);
    name.remove_prefix(2);
  }
  std::string start{letter, ':'};
  const bool relative = name.empty() || !is_separator(name.front());
  if (relative) {
    const auto current = dos.current_directory(drive);
    if (!current.ok()) raise_error(err::device_unavailable);
    start += '\\';
    start += current.value;
    if (start.back() != '\\') start += '\\';
  } else {
    start += name.front();
    name.remove_prefix(1);
  }
  if (start.size() > kMaxFullPath) raise_error(err::bad_file_name);

  PathBuilder builder(std::move(start));
  for (char c : name) builder.add(c);
  FullPath full = builder.finish();
  full.relative = relative;
  return full;
}

}  // namespace vornel::files
