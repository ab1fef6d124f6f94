/*
 * Tells the tests whether the host offers what they need (root, a user nobody, a path open to
 * others), giving the reason in words when it does not, and helps with descriptors and sanitizer
 * options.
 */
#include "e2e/host_conditions.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel_e2e {

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// End of file, an error and an empty non-blocking descriptor all end the loop alike; a blocking
// descriptor would wait here.
std::string read_available(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
  return bytes;
}

std::optional<std::string> missing_root(std::string_view purpose) {
  if (::geteuid() == 0) return std::nullopt;
  return "needs root " + std::string(purpose);
}

std::string sanitizer_options_with_shim_first() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string link_order = "verify_asan_link_order=0";
  return "ASAN_OPTIONS=" + (asan && *asan ? std::string(asan) + ":" + link_order : link_order);
}

std::optional<Account> nobody() {
  const passwd* entry = ::getpwnam("nobody");
  if (entry == nullptr) return std::nullopt;
  return Account{entry->pw_uid, entry->pw_gid};
}

// For /a/b it checks /a/b, /a and then /, and a failed stat counts as closed.
std::optional<std::string> closed_to_others(const std::filesystem::path& path) {
  std::filesystem::path at = std::filesystem::absolute(path);
  for (;;) {
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) {
      return at.string() + " is closed to other users";
    }
    if (at == at.root_path()) return std::nullopt;
    at = at.parent_path();
  }
}

}  // namespace vornel_e2e
