// The key decoder from arbitrary terminal bytes, with pauses
// anywhere: a pause is a read that finds nothing within its wait, which
// cuts an escape sequence (or a UTF-8 character) where it falls. The decoder
// must take every byte as part of a key or pass it over, and end when the
// bytes do, in every setting.
//
// Input: a settings byte (bits 0 and 1: the character set, UTF-8, Latin-1,
// Latin-9 or not known; bit 2: rxvt's function keys), eight bytes whose 64
// bits put a pause after the byte of that number (bit 0 of the first byte:
// after the first byte), then the terminal's bytes.

#include <cstdint>
#include <string_view>

#include "fuzz_input.hpp"
#include "platform/terminal/key_decoder.hpp"

namespace fuzzing = vornel::fuzzing;
namespace platform = vornel::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint8_t flags = input.byte();
  constexpr platform::terminal::Charset kCharsets[] = {
      platform::terminal::Charset::utf8, platform::terminal::Charset::latin1,
      platform::terminal::Charset::latin9, platform::terminal::Charset::ascii};
  const platform::terminal::KeySettings settings{.charset = kCharsets[flags & 3],
                                                 .rxvt_function_keys = (flags & 4) != 0};
  std::uint64_t pauses = 0;
  for (int i = 0; i < 8; ++i) pauses |= std::uint64_t{input.byte()} << (8 * i);
  const std::string_view bytes = input.rest();

  std::size_t at = 0;
  bool pause_due = false;
  platform::terminal::TerminalBytes source([&](int) {
    if (pause_due || at >= bytes.size()) {
      pause_due = false;
      return -1;
    }
    pause_due = at < 64 && (pauses >> at & 1) != 0;
    return static_cast<int>(static_cast<unsigned char>(bytes[at++]));
  });

  // Each call takes at least one byte or one pause, so twice as many calls
  // as there are bytes, and one for a byte put back at the end, are enough.
  std::size_t calls = 0;
  while (at < bytes.size() || pause_due) {
    platform::terminal::decode_key(source, 0, settings);
    fuzzing::require(++calls <= 2 * bytes.size() + 2, "the decoder stopped taking bytes");
  }
  // Up to three bytes put back at the very end are still to be read; after
  // them, nothing.
  for (int i = 0; i < 3; ++i) platform::terminal::decode_key(source, 0, settings);
  fuzzing::require(!platform::terminal::decode_key(source, 0, settings),
                   "keys without bytes behind them");
  return 0;
}
