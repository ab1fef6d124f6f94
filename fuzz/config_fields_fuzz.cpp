// The configuration file read through the field scanner as the program
// reads it, from its channel, field after field until the data end: each
// field as a text or as a number, as the input chooses.
//
// Input: a byte whose bits, from bit 0 and round again, make each field a
// number (1) or a text (0); the rest is the file.

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "base/runtime_error.hpp"
#include "dialogue/config_file.hpp"
#include "files/channels.hpp"
#include "fuzz_input.hpp"
#include "support/host_directory_sim.hpp"
#include "support/temp_dir.hpp"

using vornel::base::kMaxTextLength;
using vornel::base::RuntimeError;
using vornel::base::TextStorage;
using vornel::dialogue::kConfigurationFile;
using vornel::dialogue::open_configuration;
using vornel::dialogue::read_number_item;
using vornel::dialogue::read_text_item;
using vornel::files::Channels;
namespace fuzzing = vornel::fuzzing;
namespace testing = vornel::testing;
namespace err = vornel::base::err;

namespace {

constexpr int kMostFields = 64;

// The sim disk, one for the whole process: C:\ is a temporary directory,
// WORK the current directory.
const testing::TempDir& disk() {
  static const testing::TempDir dir;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint8_t kinds = input.byte();
  disk().write("WORK/" + std::string(kConfigurationFile), std::string(input.rest()));
  testing::HostDirectorySim sim(disk().path().string(), (disk().path() / "WORK").string());
  Channels channels(sim.dos);
  TextStorage storage;
  open_configuration(channels);
  try {
    for (int field = 0; field < kMostFields; ++field) {
      if ((kinds >> (field % 8) & 1) != 0) {
        fuzzing::require(std::isfinite(read_number_item(channels, storage)),
                         "a number field beyond the singles");
      } else {
        fuzzing::require(read_text_item(channels, storage).size() <= kMaxTextLength,
                         "a text field beyond the longest text");
      }
    }
  } catch (const RuntimeError& error) {
    // The end of the data, a field beyond the text storage or the longest
    // text, and the errors of the number conversion.
    const std::uint8_t n = error.number;
    fuzzing::require(n == err::input_past_end || n == err::out_of_string_space ||
                         n == err::illegal_function_call || n == err::overflow ||
                         n == err::type_mismatch,
                     "a field refused with an error of another kind");
  }
  channels.close_all();
  fuzzing::require(storage.in_use() == 0, "a field left a charge in the text storage");
  return 0;
}
