#include "platform/posix/host_disk.hpp"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/text.hpp"
#include "platform/dos/names.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

using base::upper;

namespace {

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

bool is_directory(const SystemCalls& calls, const std::string& path) {
  struct stat st {};
  return calls.stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const SystemCalls& calls, const std::string& path) {
  struct stat st {};
  return calls.lstat(path.c_str(), &st) == 0;
}

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string upper_text(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

// The last part of a path names the file itself: a host entry is that file
// only under its own name, or under its alias when it has no short form.
bool is_the_file(std::string_view host_name, std::string_view part) {
  return equal_ignoring_case(host_name, part) ||
         (!short_form(host_name) && alias(host_name) == part);
}

// The one part that stands for the upper directories of a working directory
// too deep for DOS, or outside the drive: "~" and seven hexadecimal digits
// of a hash of their host path from `from`.
std::string hidden_directory_alias(const std::vector<std::string>& parts, std::size_t from,
                                   std::size_t to) {
  std::uint32_t hash = kFnv1aStart;
  for (std::size_t i = from; i < to; ++i) hash = fnv1a(parts[i], fnv1a("/", hash));
  std::string result = "~";
  return result.append(hex_digits(hash, 7));
}

std::string dos_form(const std::vector<std::string>& parts, std::size_t from) {
  std::string result;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (!result.empty()) result += '\\';
    result += HostDisk::dos_name(parts[i]);
  }
  return result;
}

}  // namespace

HostDisk::HostDisk(const SystemCalls& calls, std::string root,
                   std::optional<std::string> working_directory, char letter, Root kind)
    : calls_(&calls),
      root_(split_host_path(root)),
      letter_(letter),
      root_kind_(kind),
      working_directory_(std::move(working_directory)) {}

HostDisk HostDisk::of_process(const SystemCalls& calls, std::string root,
                              std::optional<std::string> working_directory, char letter,
                              Root kind) {
  HostDisk disk(calls, std::move(root), std::move(working_directory), letter, kind);
  disk.process_working_directory_ = true;
  return disk;
}

const HostDisk::WorkingForm& HostDisk::working() const {
  if (working_) return *working_;
  WorkingForm& form = working_.emplace();  // value-initialized: no hidden parts
  if (!working_directory_) return form;
  form.parts = split_host_path(*working_directory_);
  form.on_disk = root_.size() <= form.parts.size() &&
                 std::equal(root_.begin(), root_.end(), form.parts.begin());
  if (!form.on_disk) {
    // Outside the drive: the alias stands for the host root, or for as many
    // of the upper directories as DOS cannot show.
    while (form.hidden_parts < form.parts.size() &&
           9 + dos_form(form.parts, form.hidden_parts).size() > kMaxCurrentDirectory) {
      ++form.hidden_parts;
    }
    form.hidden_alias = hidden_directory_alias(form.parts, 0, form.hidden_parts);
    return form;
  }
  form.start = root_.size();
  if (dos_form(form.parts, form.start).size() <= kMaxCurrentDirectory) return form;
  for (form.hidden_parts = 1; form.start + form.hidden_parts < form.parts.size();
       ++form.hidden_parts) {
    const std::string rest = dos_form(form.parts, form.start + form.hidden_parts);
    if (9 + rest.size() <= kMaxCurrentDirectory) break;  // the alias, a backslash, the rest
  }
  form.hidden_alias =
      hidden_directory_alias(form.parts, form.start, form.start + form.hidden_parts);
  return form;
}

std::string HostDisk::dos_name(std::string_view host_name) {
  return platform::dos_name(host_name);
}

std::optional<std::string> HostDisk::current_directory() const {
  if (!working_directory_) return std::nullopt;
  const WorkingForm& form = working();
  const std::string rest = dos_form(form.parts, form.start + form.hidden_parts);
  if (form.hidden_alias.empty()) return rest;
  if (rest.empty()) return form.hidden_alias;
  return form.hidden_alias + '\\' + rest;
}

// The host path of the entry that `parts` name from the host root. From the
// process's own working directory the way through it may be the shorter,
// and it reaches any depth the host allows.
std::string HostDisk::host_path(const std::vector<std::string>& parts) const {
  std::string absolute(parts.empty() ? 1 : 0, '/');
  for (const std::string& part : parts) {
    absolute += '/';
    absolute += part;
  }
  if (!process_working_directory_ || !working_directory_) return absolute;
  const std::vector<std::string>& way = working().parts;
  std::size_t shared = 0;
  while (shared < parts.size() && shared < way.size() && parts[shared] == way[shared]) ++shared;
  std::string relative;
  for (std::size_t i = shared; i < way.size(); ++i) relative += "../";
  for (std::size_t i = shared; i < parts.size(); ++i) relative += parts[i] + '/';
  if (relative.empty()) return ".";
  relative.pop_back();
  return relative.size() < absolute.size() ? relative : absolute;
}

// Whether the root is a directory that may be entered: its entry "." is
// reached only through it.
bool HostDisk::root_entered() const {
  struct stat st {};
  return calls_->stat((host_path(root_) + "/.").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Whether a host entry is one that a part of a path reaches through its DOS
// form: a directory by its short form, the file itself by its own name or
// its alias.
bool reached(std::string_view host_name, std::string_view part, bool last) {
  return last ? is_the_file(host_name, part) : HostDisk::dos_name(host_name) == part;
}

bool is_entry(std::string_view name) {
  return name != "." && name != "..";
}

}  // namespace

HostDisk::Match HostDisk::match_part(const std::string& host_dir, const Part& part,
                                     const std::string* working) const {
  // An entry of exactly this name, found without a listing.
  const auto as_written = [&](const std::string& name) -> std::optional<Match> {
    if (!is_entry(name)) return std::nullopt;
    struct stat st {};
    const std::string path = join_host(host_dir, name);
    if (part.last ? calls_->lstat(path.c_str(), &st) != 0 : calls_->stat(path.c_str(), &st) != 0) {
      return std::nullopt;
    }
    return Match{name, dos_error::none, S_ISDIR(st.st_mode)};
  };
  const bool on_way = working && reached(*working, part.dos, part.last);
  if (!part.full.empty()) {
    // Written as the host has it; in another case only a listing tells.
    if (auto match = as_written(part.full)) return *match;
  } else {
    // The way to the working directory is known without a listing. A name
    // in upper case sorts before the others that equal it ignoring case, so
    // when it is there it is the match a listing would give.
    if (on_way) return {*working};
    if (const std::string upper_part = upper_text(part.dos);
        reached(upper_part, part.dos, part.last)) {
      if (auto match = as_written(upper_part)) return *match;
    }
  }
  const Listing listing = list(host_dir, part);
  if (listing.error) return {std::nullopt, listing.error};
  if (listing.full) return {listing.full};
  if (on_way) return {*working};
  if (listing.exact) return {listing.exact};
  if (!listing.listed) return look_up_unlisted(host_dir, part.dos);
  // Two or more of the same short form, and none named so: no guess.
  if (listing.alike == 1) return {listing.only};
  return {};
}

// The entries of a directory that a part may mean; of those named as the
// part or the part in full ignoring case, the first in byte order.
HostDisk::Listing HostDisk::list(const std::string& host_dir, const Part& part) const {
  Listing listing;
  const auto close_dir = [this](DIR* open) { calls_->closedir(open); };
  std::unique_ptr<DIR, decltype(close_dir)> dir(calls_->opendir(host_dir.c_str()), close_dir);
  if (!dir) {
    if (errno == EMFILE || errno == ENFILE) listing.error = dos_error::too_many_open_files;
    listing.listed = false;
    return listing;
  }
  const auto keep_first = [](std::optional<std::string>& kept, std::string_view name) {
    if (!kept || name < *kept) kept = std::string(name);
  };
  // No entry comes both at the end and when the listing fails; only errno,
  // cleared before each call, tells them apart.
  for (errno = 0; const dirent* entry = calls_->readdir(dir.get()); errno = 0) {
    const std::string_view name = entry->d_name;
    if (!is_entry(name)) continue;
    if (!part.full.empty() && equal_ignoring_case(name, part.full)) keep_first(listing.full, name);
    if (!reached(name, part.dos, part.last)) continue;
    if (equal_ignoring_case(name, part.dos)) {
      keep_first(listing.exact, name);
    } else if (++listing.alike == 1) {
      listing.only = std::string(name);
    }
  }
  // A listing cut short tells nothing of the entries it did not reach: the
  // directory cannot be read, which is not a missing file.
  if (errno != 0) listing.error = dos_error::access_denied;
  return listing;
}

// A directory that may be searched but not listed: the part is tried as
// written, in upper case and in lower case.
HostDisk::Match HostDisk::look_up_unlisted(const std::string& host_dir,
                                           std::string_view part) const {
  for (const std::string& name : {std::string(part), upper_text(part), lower(part)}) {
    if (exists(*calls_, join_host(host_dir, name))) return {name};
  }
  return {};
}

namespace {

// A place that is not there: the error, and the host path where a file
// would be created.
HostDisk::Place refused(std::uint16_t error, std::string host_path = {}) {
  HostDisk::Place place;
  place.host_path = std::move(host_path);
  place.error = error;
  return place;
}

// The parts of a DOS path after its drive; none when it names no path on
// the drive `letter`.
std::optional<std::vector<std::string_view>> dos_parts(std::string_view path, char letter) {
  if (path.size() < 2 || path[1] != ':' || upper(path[0]) != letter) return std::nullopt;
  return path_parts(path.substr(2));
}

}  // namespace

// A directory in full is a host name whose short form the DOS part is; one
// that is the DOS part but for case tells nothing more. The file itself is
// only ever its DOS name: the page file of node 12 is PAGE.001, which node
// 1's software reads, never a host file page.0012.
HostDisk::Part HostDisk::part_to_match(std::string_view dos, std::string_view written, bool last) {
  Part part{host_form(dos), host_form(written), last};
  if (last || upper_text(part.full) == part.dos || short_form(part.full) != part.dos) {
    part.full.clear();
  }
  return part;
}

HostDisk::Place HostDisk::locate(std::string_view dos_path, std::string_view written) const {
  const std::optional<std::vector<std::string_view>> parts = dos_parts(dos_path, letter_);
  if (!parts) return refused(dos_error::path_not_found);
  // The parts as written go with the DOS parts one by one, or not at all.
  std::optional<std::vector<std::string_view>> written_parts = dos_parts(written, letter_);
  if (written_parts && written_parts->size() != parts->size()) written_parts.reset();

  const WorkingForm& form = working();
  // A path from the working directory's alias is reached from there, not through the root.
  const bool by_alias =
      !form.hidden_alias.empty() && host_form(parts->front()) == form.hidden_alias;
  if (root_kind_ == Root::mapped && !by_alias && !root_entered()) {
    Place place;
    place.not_ready = true;
    return place;
  }
  std::vector<std::string> host = root_;
  // The index of the working directory's part that the path may still
  // follow; past the end once it has left the way there.
  std::size_t working_at = form.on_disk ? form.start : form.parts.size();
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const Part part = part_to_match((*parts)[i], written_parts ? (*written_parts)[i] : "",
                                    i + 1 == parts->size());
    if (part.dos.empty()) {
      return refused(part.last ? dos_error::file_not_found : dos_error::path_not_found,
                     host_path(host));
    }
    if (i == 0 && !form.hidden_alias.empty() && part.dos == form.hidden_alias) {
      working_at = form.start + form.hidden_parts;
      host.assign(form.parts.begin(), form.parts.begin() + static_cast<std::ptrdiff_t>(working_at));
      continue;
    }
    if (part.last) {
      if (const std::optional<DosDevice> device = dos_device(part.dos)) {
        Place place;
        place.exists = true;
        place.device = device;
        return place;
      }
    }
    const std::string* working = working_at < form.parts.size() ? &form.parts[working_at] : nullptr;
    const std::string host_dir = host_path(host);
    const Match match = match_part(host_dir, part, working);
    if (match.error) return refused(match.error);
    if (!match.name) {
      if (part.last) return refused(dos_error::file_not_found, join_host(host_dir, part.dos));
      return refused(dos_error::path_not_found);
    }
    working_at = working && *match.name == *working ? working_at + 1 : form.parts.size();
    host.push_back(*match.name);
    // A directory that the path leaves by the next part of the way to the
    // working directory is proved one by the check of a directory below it.
    const bool next_on_way = i + 2 < parts->size() && working_at < form.parts.size() &&
                             dos_name(form.parts[working_at]) == host_form((*parts)[i + 1]);
    if (!part.last && !match.directory && !next_on_way && !is_directory(*calls_, host_path(host))) {
      return refused(dos_error::path_not_found);
    }
  }
  Place place;
  place.host_path = host_path(host);
  place.exists = true;
  return place;
}

}  // namespace vornel::platform::posix
