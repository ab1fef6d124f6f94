#include "platform/dos/drive.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/text.hpp"

namespace vornel::platform::dos {

using base::upper;

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upper(static_cast<unsigned char>(x)) == upper(static_cast<unsigned char>(y));
         });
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

// Whether a host entry is one that a part of a path reaches through its DOS
// form: by the short name the host keeps for it; a directory by its short
// form, the file itself by its own name or its alias.
bool reached(std::string_view host_name, std::string_view short_name, std::string_view part,
             bool last) {
  if (!short_name.empty() && upper_text(short_name) == part) return true;
  return last ? is_the_file(host_name, part) : dos_name(host_name) == part;
}

bool is_entry(std::string_view name) {
  return !name.empty() && name != "." && name != "..";
}

// The one part that stands for the upper directories of a current directory
// too deep for DOS, or outside the drive: "~" and seven hexadecimal digits
// of a hash of their host names from `from`.
std::string hidden_directory_alias(const std::vector<std::string>& names, std::size_t from,
                                   std::size_t to) {
  std::uint32_t hash = kFnv1aStart;
  for (std::size_t i = from; i < to; ++i) hash = fnv1a(names[i], fnv1a("/", hash));
  std::string result = "~";
  return result.append(hex_digits(hash, 7));
}

std::string dos_form(const std::vector<std::string>& names, std::size_t from) {
  std::string result;
  for (std::size_t i = from; i < names.size(); ++i) {
    if (!result.empty()) result += '\\';
    result += dos_name(names[i]);
  }
  return result;
}

HostPath first_names(const HostPath& path, std::size_t count) {
  return {path.volume,
          {path.names.begin(), path.names.begin() + static_cast<std::ptrdiff_t>(count)}};
}

// A place that is not there: the error, and the host path where a file
// would be created.
Drive::Place refused(std::uint16_t error, HostPath host_path = {}) {
  Drive::Place place;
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

Drive::Drive(HostFiles& files, char letter, HostPath root, std::optional<HostPath> current,
             Root kind)
    : files_(&files),
      letter_(letter),
      root_(std::move(root)),
      current_(std::move(current)),
      root_kind_(kind) {
  // The root and the current directory are held from the start: a path is
  // found from the one it begins at, wherever that has been moved since.
  files.anchor(root_);
  root_.anchor = root_.names.size();
  if (current_) {
    files.anchor(*current_);
    current_->anchor = current_->names.size();
  }
}

const Drive::CurrentForm& Drive::current() const {
  if (current_form_) return *current_form_;
  current_form_ = CurrentForm{};
  CurrentForm& form = *current_form_;
  if (!current_) return form;
  form.path = *current_;
  const std::vector<std::string>& names = form.path.names;
  form.on_disk = files_->holds(root_, form.path);
  if (!form.on_disk) {
    // Outside the drive: the alias stands for the volume's root, or for as
    // many of the upper directories as DOS cannot show.
    while (form.hidden_parts < names.size() &&
           9 + dos_form(names, form.hidden_parts).size() > kMaxCurrentDirectory) {
      ++form.hidden_parts;
    }
    form.hidden_alias = hidden_directory_alias(names, 0, form.hidden_parts);
    return form;
  }
  form.start = root_.names.size();
  if (dos_form(names, form.start).size() <= kMaxCurrentDirectory) return form;
  for (form.hidden_parts = 1; form.start + form.hidden_parts < names.size(); ++form.hidden_parts) {
    const std::string rest = dos_form(names, form.start + form.hidden_parts);
    if (9 + rest.size() <= kMaxCurrentDirectory) break;  // the alias, a backslash, the rest
  }
  form.hidden_alias = hidden_directory_alias(names, form.start, form.start + form.hidden_parts);
  return form;
}

std::optional<std::string> Drive::current_directory() const {
  if (!current_) return std::nullopt;
  const CurrentForm& form = current();
  const std::string rest = dos_form(form.path.names, form.start + form.hidden_parts);
  if (form.hidden_alias.empty()) return rest;
  if (rest.empty()) return form.hidden_alias;
  return form.hidden_alias + '\\' + rest;
}

Drive::Match Drive::match_part(const HostPath& directory, const Part& part,
                               const std::string* working) const {
  // An entry of exactly this name, found without a listing.
  const auto as_written = [&](const std::string& name) -> std::optional<Match> {
    if (!is_entry(name)) return std::nullopt;
    const std::optional<HostEntry> entry = files_->look_up(directory, name, !part.last);
    if (!entry) return std::nullopt;
    return Match{entry->name, dos_error::none, entry->kind == HostKind::directory};
  };
  const bool on_way = working && reached(*working, {}, part.dos, part.last);
  if (!part.full.empty()) {
    // Written as the host has it; in another case only a listing tells.
    if (auto match = as_written(part.full)) return *match;
  } else {
    // The way to the current directory is known without a listing. A name
    // in upper case sorts before the others that equal it ignoring case, so
    // when it is there it is the match a listing would give.
    if (on_way) return {*working};
    if (const std::string upper_part = upper_text(part.dos);
        reached(upper_part, {}, part.dos, part.last)) {
      if (auto match = as_written(upper_part)) return *match;
    }
  }
  const Listing listing = list(directory, part);
  if (listing.error) return {std::nullopt, listing.error};
  if (listing.full) return {listing.full};
  if (on_way) return {*working};
  if (listing.exact) return {listing.exact};
  if (!listing.listed) return look_up_unlisted(directory, part.dos);
  // Two or more of the same short form, and none named so: no guess.
  if (listing.alike == 1) return {listing.only};
  return {};
}

// The entries of a directory that a part may mean; of those named as the
// part or the part in full ignoring case, the first in byte order.
Drive::Listing Drive::list(const HostPath& directory, const Part& part) const {
  Listing listing;
  const auto keep_first = [](std::optional<std::string>& kept, std::string_view name) {
    if (!kept || name < *kept) kept = std::string(name);
  };
  const HostError error = files_->list(directory, [&](const HostEntry& entry) {
    const std::string_view name = entry.name;
    if (!is_entry(name)) return;
    if (!part.full.empty() && equal_ignoring_case(name, part.full)) keep_first(listing.full, name);
    if (!reached(name, entry.short_name, part.dos, part.last)) return;
    if (equal_ignoring_case(name, part.dos)) {
      keep_first(listing.exact, name);
    } else if (++listing.alike == 1) {
      listing.only = std::string(name);
    }
  });
  switch (error) {
    case HostError::none:
      break;
    case HostError::too_many_open:
      listing.error = dos_error::too_many_open_files;
      listing.listed = false;
      break;
    case HostError::io_error:
      // A listing cut short tells nothing of the entries it did not reach:
      // the directory cannot be read, which is not a missing file.
      listing.error = dos_error::access_denied;
      break;
    default:
      listing.listed = false;
      break;
  }
  return listing;
}

// A directory that may be searched but not listed: the part is tried as
// written, in upper case and in lower case.
Drive::Match Drive::look_up_unlisted(const HostPath& directory, std::string_view part) const {
  for (const std::string& name : {std::string(part), upper_text(part), lower(part)}) {
    if (files_->look_up(directory, name, false)) return {name};
  }
  return {};
}

// A directory in full is a host name whose short form the DOS part is; one
// that is the DOS part but for case tells nothing more. The file itself is
// only ever its DOS name: the page file of node 12 is PAGE.001, which node
// 1's software reads, never a host file page.0012.
Drive::Part Drive::part_to_match(std::string_view dos, std::string_view written, bool last) {
  Part part{host_form(dos), host_form(written), last};
  if (last || upper_text(part.full) == part.dos || short_form(part.full) != part.dos) {
    part.full.clear();
  }
  return part;
}

// The number of leading parts of a relative name's `parts` that are the
// current directory's, which the name is then found from; 0 when the name
// has left the current directory (by "..").
std::size_t Drive::parts_from_current(const std::vector<std::string_view>& parts) const {
  const std::optional<std::string> current = current_directory();
  if (!current || current->empty()) return 0;
  std::size_t count = 0;
  for (std::size_t start = 0; start <= current->size(); ++count) {
    const std::size_t end = std::min(current->find('\\', start), current->size());
    if (count + 1 >= parts.size() ||
        parts[count] != std::string_view(*current).substr(start, end - start)) {
      return 0;
    }
    start = end + 1;
  }
  return count;
}

Drive::Place Drive::locate(std::string_view dos_path, std::string_view written,
                           bool relative) const {
  const std::optional<std::vector<std::string_view>> parts = dos_parts(dos_path, letter_);
  if (!parts) return refused(dos_error::path_not_found);
  // The parts as written go with the DOS parts one by one, or not at all.
  std::optional<std::vector<std::string_view>> written_parts = dos_parts(written, letter_);
  if (written_parts && written_parts->size() != parts->size()) written_parts.reset();

  const CurrentForm& form = current();
  // A path from the current directory's alias is reached from there, not through the root.
  const bool by_alias =
      !form.hidden_alias.empty() && host_form(parts->front()) == form.hidden_alias;
  if (root_kind_ == Root::may_be_missing && !by_alias && !files_->is_directory(root_.child("."))) {
    Place place;
    place.not_ready = true;
    return place;
  }
  HostPath host = root_;
  const std::vector<std::string>& way = form.path.names;
  // The index of the current directory's name that the path may still
  // follow; past the end once it has left the way there.
  std::size_t working_at = form.on_disk ? form.start : way.size();
  // A relative name is found from the current directory itself.
  const std::size_t from_current = relative ? parts_from_current(*parts) : 0;
  if (from_current > 0) {
    host = *current_;
    working_at = way.size();
  }
  for (std::size_t i = from_current; i < parts->size(); ++i) {
    const Part part = part_to_match((*parts)[i], written_parts ? (*written_parts)[i] : "",
                                    i + 1 == parts->size());
    if (part.dos.empty()) {
      return refused(part.last ? dos_error::file_not_found : dos_error::path_not_found, host);
    }
    if (i == 0 && !form.hidden_alias.empty() && part.dos == form.hidden_alias) {
      working_at = form.start + form.hidden_parts;
      host = first_names(form.path, working_at);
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
    const std::string* working = working_at < way.size() ? &way[working_at] : nullptr;
    const Match match = match_part(host, part, working);
    if (match.error) return refused(match.error);
    if (!match.name) {
      if (part.last) return refused(dos_error::file_not_found, host.child(part.dos));
      return refused(dos_error::path_not_found);
    }
    working_at = working && files_->same_name(*match.name, *working) ? working_at + 1 : way.size();
    host.names.push_back(*match.name);
    // A directory that the path leaves by the next part of the way to the
    // current directory is proved one by the check of a directory below it.
    const bool next_on_way = i + 2 < parts->size() && working_at < way.size() &&
                             dos_name(way[working_at]) == host_form((*parts)[i + 1]);
    if (!part.last && !match.directory && !next_on_way && !files_->is_directory(host)) {
      return refused(dos_error::path_not_found);
    }
  }
  Place place;
  place.host_path = std::move(host);
  place.exists = true;
  return place;
}

}  // namespace vornel::platform::dos
