#pragma once

// What a test that changes the host needs, and in words why it cannot run when it is
// missing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/run_program.hpp"

namespace vornel_e2e {

// A descriptor of the test's own, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Everything that can be read from a descriptor without waiting.
std::string read_available(int fd);

// Nothing when this process runs as root; otherwise that the test needs root for the
// purpose, such as "to mount a tmpfs".
std::optional<std::string> missing_root(std::string_view purpose);

// The ASAN_OPTIONS entry of a run with a shim preloaded ahead of the sanitizers' own library,
// the test's own options kept.
std::string sanitizer_options_with_shim_first();

// The account of user nobody, if the host has one.
std::optional<Account> nobody();

// Nothing when users other than the owner may pass through every directory on the way to
// the path and through the path itself (search a directory, run a program); otherwise
// which one stops them.
std::optional<std::string> closed_to_others(const std::filesystem::path& path);

}  // namespace vornel_e2e
