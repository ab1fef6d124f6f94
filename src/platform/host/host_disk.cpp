/*
 * Resolves a DOS path on drive C: to a host path by walking down from the root directory, one part
 * at a time. At each level it reads the directory, puts the entry names through the DOS name rules
 * and picks one whose result equals the part. The working directory, split into host names at
 * construction, settles ties on the way down and is also reported in DOS form. Lookups keep no
 * cache, so each one sees the directories as they are at that moment.
 */
#include "platform/host/host_disk.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/text.hpp"

namespace vornel::platform::host {

namespace {

bool forbidden_in_name(unsigned char c) {
  constexpr std::string_view kForbidden = "\"+,:;<=>[]|*?\\/";
  return c < 0x20 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// The DOS part rules applied to a host name; none when it breaks them.
std::optional<std::string> short_form(std::string_view name) {
  if (name.empty() || name.front() == '.') return std::nullopt;
  std::string result;
  std::size_t base = 0;
  std::size_t extension = 0;
  bool in_extension = false;
  for (unsigned char c : name) {
    if (c == '.') {
      if (in_extension) return std::nullopt;
      in_extension = true;
      result += '.';
      continue;
    }
    if (forbidden_in_name(c)) return std::nullopt;
    // The ninth base character starts the extension, so a dot written later in the name counts as
    // a second one and the name is refused.
    if (!in_extension && base == 8) {
      in_extension = true;
      result += '.';
    }
    if (in_extension) {
      // The count goes on past three while the characters are dropped: PAGE.HTML becomes PAGE.HTM.
      if (extension++ < 3) result += static_cast<char>(upper(c));
    } else {
      ++base;
      result += static_cast<char>(upper(c));
    }
  }
  return result;
}

std::string alias(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  std::string result;
  for (unsigned char c : name) {
    if (result.size() == 4) break;
    if (c != '.' && !forbidden_in_name(c)) result += static_cast<char>(upper(c));
  }
  constexpr std::string_view kHex = "0123456789ABCDEF";
  result += '~';
  // Shifts 8, 4 and 0 take the low 12 bits of the hash, highest digit first.
  for (int shift = 8; shift >= 0; shift -= 4) result += kHex[(hash >> shift) & 0xF];
  return result;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upper(static_cast<unsigned char>(x)) == upper(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> split_host_path(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Empty pieces are skipped, so leading, doubled and trailing slashes add no part and an index
    // into the result is a depth below the root.
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string join_host(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

HostDisk::HostDisk(std::string root, std::string working_directory) : root_(std::move(root)) {
  std::string_view wd = working_directory;
  std::string_view rt = root_;
  while (rt.size() > 1 && rt.back() == '/') rt.remove_suffix(1);
  // With root /srv/c and working directory /srv/c/BBS/nodes, the parts become BBS and nodes. A
  // root of "/" needs no removal, since the split ignores the leading slash.
  if (rt != "/" && wd.starts_with(rt)) wd.remove_prefix(rt.size());
  working_parts_ = split_host_path(wd);
}

std::string HostDisk::dos_name(std::string_view host_name) {
  if (auto sf = short_form(host_name)) return *sf;
  return alias(host_name);
}

std::string HostDisk::current_directory() const {
  std::string result;
  for (const auto& part : working_parts_) {
    if (!result.empty()) result += '\\';
    result += dos_name(part);
  }
  return result;
}

// Finds the host entry that a DOS part means, at `depth` levels below the root. The part is
// compared with upper-case names as it stands, so it must be in upper case to match letters. A
// directory that cannot be opened gives the same empty result as one with no match.
std::optional<std::string> HostDisk::match_part(const std::string& host_dir, std::string_view part,
                                                std::size_t depth) const {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host_dir.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> exact;
  std::optional<std::string> first;
  const std::string* working = depth < working_parts_.size() ? &working_parts_[depth] : nullptr;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (dos_name(name) != part) continue;
    // The entry on the working path outranks the others, so the search can stop here; the other
    // ranks need the whole directory read.
    if (working && name == *working) return std::string(name);
    if (equal_ignoring_case(name, part)) {
      // The host lists entries in no fixed order; keeping the least name in byte order makes the
      // choice repeatable.
      if (!exact || name < *exact) exact = std::string(name);
    } else if (!first || name < *first) {
      first = std::string(name);
    }
  }
  return exact ? exact : first;
}

HostDisk::Place HostDisk::locate(std::string_view dos_path) const {
  // Drive letter and colon, then an absolute path with \ or / separators.
  if (dos_path.size() < 2 || dos_path[1] != ':' || upper(dos_path[0]) != 'C') {
    return {{}, false, dos_error::path_not_found};
  }
  dos_path.remove_prefix(2);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  if (!dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/')) start = 1;
  while (start <= dos_path.size()) {
    std::size_t end = dos_path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dos_path.size();
    parts.push_back(dos_path.substr(start, end - start));
    start = end + 1;
  }

  std::string host = root_;
  bool on_working_path = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // "C:\" has one empty part, which is the last, so it gives the root with file_not_found; an
    // empty part in the middle, as in "C:\A\\B", is a missing directory.
    if (parts[i].empty()) {
      return {host, false, last ? dos_error::file_not_found : dos_error::path_not_found};
    }
    // Once the walk has left the working path, SIZE_MAX lies beyond its parts and turns the
    // preference off, so a directory elsewhere that has a like-named entry at the same depth gains
    // nothing.
    std::optional<std::string> name = match_part(host, parts[i], on_working_path ? i : SIZE_MAX);
    if (on_working_path && !(i < working_parts_.size() && name && *name == working_parts_[i])) {
      on_working_path = false;
    }
    if (!name) {
      // The path is still filled in, with the name as DOS gave it, so that a caller can create the
      // file there.
      if (last) return {join_host(host, parts[i]), false, dos_error::file_not_found};
      return {{}, false, dos_error::path_not_found};
    }
    host = join_host(host, *name);
    if (!last && !is_directory(host)) return {{}, false, dos_error::path_not_found};
  }
  return {host, true, dos_error::none};
}

}  // namespace vornel::platform::host
