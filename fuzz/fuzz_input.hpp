#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vornel::fuzzing {

// The bytes of one fuzz input, taken from the front: the fields of fixed
// size first, then the pieces of given length, then the rest. Past the end
// every field reads as 0 and every piece as empty, so that any input makes
// a run.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t byte() { return at_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[at_++]) : 0; }
  // Low byte first.
  std::uint16_t word() {
    const std::uint8_t low = byte();
    return static_cast<std::uint16_t>(low | byte() << 8);
  }
  std::string_view take(std::size_t count) {
    const std::string_view piece = bytes_.substr(at_, std::min(count, bytes_.size() - at_));
    at_ += piece.size();
    return piece;
  }
  std::string_view rest() { return take(bytes_.size()); }
  bool empty() const { return at_ >= bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// A property of the system that the input broke: named on standard error,
// then the run aborts, so that libFuzzer keeps the input as a crash.
inline void require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "finding: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace vornel::fuzzing
