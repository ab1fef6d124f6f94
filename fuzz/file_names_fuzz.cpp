// The file-name rules from arbitrary name bytes and an arbitrary current
// directory: a name is refused with the system's error, or it comes out as
// DOS receives a name.
//
// Input: a flags byte (bit 0: the current directory cannot be read), the
// length of the current directory, its bytes, then the name.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/runtime_error.hpp"
#include "base/text.hpp"
#include "files/file_names.hpp"
#include "fuzz_input.hpp"
#include "support/host_directory_sim.hpp"

using vornel::base::RuntimeError;
using vornel::base::upper;
using vornel::files::full_path;
using vornel::files::FullPath;
using vornel::files::kMaxFullPath;
namespace fuzzing = vornel::fuzzing;
namespace testing = vornel::testing;
namespace platform = vornel::platform;
namespace err = vornel::base::err;

namespace {

// The sim DOS with a current directory of the input's choosing.
class ChosenDirectoryDos : public platform::sim::SimDos {
 public:
  ChosenDirectoryDos(testing::HostDirectorySim& sim, std::string directory, bool readable)
      : SimDos(testing::host_directory(sim.files, "/", "/"), sim.video, sim.keyboard, sim.machine),
        directory_(std::move(directory)),
        readable_(readable) {}

  platform::DosResult<std::string> current_directory(std::uint8_t) override {
    if (!readable_) return {{}, platform::dos_error::invalid_drive};
    return {directory_, platform::dos_error::none};
  }

 private:
  std::string directory_;
  bool readable_;
};

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// A part of a path as DOS takes it: up to eight characters, then at most a
// dot and three more, none of them forbidden, no letter in lower case.
bool is_short_part(std::string_view part) {
  const std::size_t dot = part.find('.');
  const std::string_view base = part.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : part.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (extension.find('.') != std::string_view::npos) return false;
  for (const unsigned char c : part) {
    if (c < 0x20 ||
        std::string_view("\"+,:;<=>[]|").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
    if (c >= 'a' && c <= 'z') return false;
  }
  return true;
}

// A name given from the root of its drive comes out whole in the name rules'
// form; any other keeps the current directory's parts as DOS gave them.
void check_full_path(std::string_view name, const FullPath& full) {
  fuzzing::require(full.path.size() <= kMaxFullPath, "a full path beyond its longest");
  if (full.device) {
    fuzzing::require(full.path.size() == 4, "a device name of other than four characters");
    return;
  }
  fuzzing::require(full.path.size() >= 3 && full.path[1] == ':' && is_separator(full.path[2]),
                   "a full path without drive and root");
  fuzzing::require(full.path[0] == upper(full.path[0]), "a drive letter in lower case");
  // The host disk pairs the parts as written with the DOS parts one by one.
  const auto separators = [](std::string_view path) {
    return std::count_if(path.begin(), path.end(), is_separator);
  };
  fuzzing::require(full.written.starts_with(full.path.substr(0, 2)) &&
                       separators(full.written) == separators(full.path),
                   "the parts as written not those of the full path");
  const std::string_view rest = name.size() >= 2 && name[1] == ':' ? name.substr(2) : name;
  if (rest.empty() || !is_separator(rest.front())) return;
  std::string_view parts = std::string_view(full.path).substr(3);
  while (!parts.empty()) {
    const std::size_t end = parts.find_first_of("\\/");
    const std::string_view part = parts.substr(0, end);
    // Two separators in a row leave an empty part, which DOS refuses later.
    fuzzing::require(part.empty() || is_short_part(part),
                     "a part of a full path that breaks the name rules");
    if (end == std::string_view::npos) {
      // A pattern cannot be opened: the last part holds no wildcard.
      fuzzing::require(part.find_first_of("*?") == std::string_view::npos,
                       "a pattern taken for a file name");
      break;
    }
    parts.remove_prefix(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint8_t flags = input.byte();
  const std::string directory(input.take(input.byte()));
  const std::string_view name = input.rest();
  testing::HostDirectorySim sim("/", "/");
  ChosenDirectoryDos dos(sim, directory, (flags & 1) == 0);
  try {
    check_full_path(name, full_path(name, dos));
  } catch (const RuntimeError& error) {
    fuzzing::require(error.number == err::bad_file_name ||
                         error.number == err::bad_file_name_or_number ||
                         error.number == err::device_unavailable,
                     "a name refused with an error of another kind");
  }
  return 0;
}
