#include "platform/windows/win_drives.hpp"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/text.hpp"
#include "platform/windows/win_names.hpp"

namespace vornel::platform::windows {

using base::upper;

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

std::string upper_text(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

// A directory entry as Win32 lists it.
struct Entry {
  std::wstring name;
  std::string short_name;  // Windows' own 8.3 name, in upper case; empty when it keeps none
  bool directory = false;
};

Entry entry_of(const WIN32_FIND_DATAW& data) {
  return {data.cFileName, upper_text(narrow_name(data.cAlternateFileName)),
          (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

// The entry that `path` names, looked up without a listing: Windows matches
// the name ignoring case, and its own short names too.
std::optional<Entry> find_entry(const std::wstring& path) {
  WIN32_FIND_DATAW data{};
  const HANDLE found = ::FindFirstFileExW(path.c_str(), FindExInfoStandard, &data,
                                          FindExSearchNameMatch, nullptr, 0);
  if (found == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(found);
  return entry_of(data);
}

// The name under which an entry appears in a current directory.
std::string dos_form_of(const Entry& entry) {
  if (!entry.short_name.empty()) return entry.short_name;
  return dos_name(narrow_name(entry.name));
}

// Whether a listed entry is one that a part reaches: by Windows' short name;
// a directory on the way by its short form, the file itself by its alias.
bool reached(const Entry& entry, std::string_view name, std::string_view part, bool last) {
  if (!entry.short_name.empty() && entry.short_name == part) return true;
  if (last) return !short_form(name) && alias(name) == part;
  return dos_name(name) == part;
}

// The parts of a full DOS path after its drive; none when it has no drive.
std::optional<std::vector<std::string_view>> dos_parts(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  return path_parts(path.substr(2));
}

std::vector<std::wstring> split_host(std::wstring_view path) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The one part that stands for the upper directories of a current directory
// too deep for DOS: "~" and seven hexadecimal digits of a hash of their host
// path below the root.
std::string hidden_directory_alias(const std::vector<std::wstring>& parts, std::size_t count) {
  std::uint32_t hash = kFnv1aStart;
  for (std::size_t i = 0; i < count; ++i) hash = fnv1a(narrow_name(parts[i]), fnv1a("\\", hash));
  std::string result = "~";
  return result.append(hex_digits(hash, 7));
}

std::string joined(const std::vector<std::string>& forms, std::size_t from) {
  std::string result;
  for (std::size_t i = from; i < forms.size(); ++i) {
    if (!result.empty()) result += '\\';
    result += forms[i];
  }
  return result;
}

std::wstring with_backslash(std::wstring path) {
  if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
  return path;
}

WinDrives::Place refused(std::uint16_t error, std::wstring host_path = {}) {
  WinDrives::Place place;
  place.host_path = std::move(host_path);
  place.error = error;
  return place;
}

bool holds_forbidden(std::string_view part) {
  return std::ranges::any_of(part, [](char c) { return forbidden_in_part(c); });
}

}  // namespace

WinDrives::WinDrives() = default;

WinDrives::WinDrives(std::wstring root, std::wstring current)
    : table_(Drive{with_backslash(std::move(root)), std::move(current)}) {}

std::optional<WinDrives::Drive> WinDrives::drive(char letter) const {
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  if (table_) return letter == 'C' ? table_ : std::nullopt;
  if ((::GetLogicalDrives() & (1u << (letter - 'A'))) == 0) return std::nullopt;
  const wchar_t name[] = {static_cast<wchar_t>(letter), L':', L'\0'};
  const DWORD size = ::GetFullPathNameW(name, 0, nullptr, nullptr);
  std::wstring current(size, L'\0');
  const DWORD n = size ? ::GetFullPathNameW(name, size, current.data(), nullptr) : 0;
  current.resize(n < size ? n : 0);
  if (current.empty()) current = std::wstring(name) + L"\\";
  return Drive{std::wstring(name) + L"\\", std::move(current)};
}

std::uint8_t WinDrives::current_drive() const {
  if (table_) return 2;
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring current(size, L'\0');
  const DWORD n = size ? ::GetCurrentDirectoryW(size, current.data()) : 0;
  if (n < 2 || n >= size || current[1] != L':') return 2;
  const wchar_t letter = current[0] >= L'a' ? current[0] - L'a' + L'A' : current[0];
  if (letter < L'A' || letter > L'Z') return 2;
  return static_cast<std::uint8_t>(letter - L'A');
}

std::optional<WinDrives::CurrentForm> WinDrives::current_form(const Drive& drive) const {
  if (drive.current.size() < drive.root.size() ||
      !equal_ignoring_case(narrow_name(drive.current.substr(0, drive.root.size() - 1)),
                           narrow_name(drive.root.substr(0, drive.root.size() - 1)))) {
    return std::nullopt;
  }
  const std::vector<std::wstring> parts = split_host(drive.current.substr(drive.root.size() - 1));
  std::vector<std::string> forms;
  std::wstring path = drive.root;
  for (const std::wstring& part : parts) {
    path = join_path(path, part);
    const std::optional<Entry> entry = find_entry(path);
    forms.push_back(entry ? dos_form_of(*entry) : dos_name(narrow_name(part)));
  }
  CurrentForm form;
  form.dos = joined(forms, 0);
  if (form.dos.size() <= kMaxCurrentDirectory) return form;
  std::size_t hidden = 1;
  // The alias, a backslash and the parts that fit after it.
  while (hidden < parts.size() && 9 + joined(forms, hidden).size() > kMaxCurrentDirectory) ++hidden;
  form.hidden_alias = hidden_directory_alias(parts, hidden);
  form.hidden_directory = drive.root;
  for (std::size_t i = 0; i < hidden; ++i) {
    form.hidden_directory = join_path(form.hidden_directory, parts[i]);
  }
  const std::string rest = joined(forms, hidden);
  form.dos = rest.empty() ? form.hidden_alias : form.hidden_alias + '\\' + rest;
  return form;
}

std::optional<std::string> WinDrives::current_directory(char letter) const {
  const std::optional<Drive> found = drive(letter);
  if (!found) return std::nullopt;
  const std::optional<CurrentForm> form = current_form(*found);
  return form ? form->dos : std::string();
}

// A part shortened by the name rules is looked for in full first; one that
// is the DOS part but for case tells nothing more. The file itself is only
// ever its DOS name: the page file of node 12 is PAGE.001, never page.0012.
WinDrives::Match WinDrives::match_part(const std::wstring& directory, const Part& part) const {
  if (holds_forbidden(part.dos)) return {};
  // A device name never reaches an entry of a listing-free lookup: Windows
  // takes it for its own device.
  if (!dos_device(part.dos)) {
    for (const std::string& name : {part.full, part.dos}) {
      if (name.empty()) continue;
      if (const std::optional<Entry> entry = find_entry(join_path(directory, wide_name(name)))) {
        return {entry->name, entry->directory};
      }
    }
  }
  WIN32_FIND_DATAW data{};
  const HANDLE list = ::FindFirstFileExW(join_path(directory, L"*").c_str(), FindExInfoStandard,
                                         &data, FindExSearchNameMatch, nullptr, 0);
  if (list == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_TOO_MANY_OPEN_FILES)
      return {{}, false, dos_error::too_many_open_files};
    return {};
  }
  std::optional<Entry> only;
  std::size_t alike = 0;
  do {
    const Entry entry = entry_of(data);
    if (entry.name == L"." || entry.name == L"..") continue;
    const std::string name = narrow_name(entry.name);
    if ((!part.full.empty() && equal_ignoring_case(name, part.full)) ||
        equal_ignoring_case(name, part.dos)) {
      ::FindClose(list);
      return {entry.name, entry.directory};
    }
    if (reached(entry, name, part.dos, part.last) && ++alike == 1) only = entry;
  } while (::FindNextFileW(list, &data));
  const DWORD error = ::GetLastError();
  ::FindClose(list);
  // A listing cut short tells nothing of the entries it did not reach.
  if (error != ERROR_NO_MORE_FILES) return {{}, false, dos_error::access_denied};
  // Two or more of the same short form, and none named so: no guess.
  if (alike != 1) return {};
  return {only->name, only->directory};
}

WinDrives::Place WinDrives::locate(DosPath path) const {
  const std::optional<std::vector<std::string_view>> parts = dos_parts(path.path);
  if (!parts) return refused(dos_error::path_not_found);
  const std::optional<Drive> found = drive(upper(path.path[0]));
  if (!found || ::GetFileAttributesW(found->root.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Place place;
    place.not_ready = true;
    return place;
  }
  // The parts as written go with the DOS parts one by one, or not at all.
  std::optional<std::vector<std::string_view>> written = dos_parts(path.written);
  if (written && written->size() != parts->size()) written.reset();

  std::wstring host = found->root;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    Part part{host_form((*parts)[i]), written ? host_form((*written)[i]) : std::string(),
              i + 1 == parts->size()};
    if (part.last || upper_text(part.full) == part.dos || short_form(part.full) != part.dos) {
      part.full.clear();
    }
    if (part.dos.empty()) {
      return refused(part.last ? dos_error::file_not_found : dos_error::path_not_found, host);
    }
    if (i == 0 && part.dos.front() == '~') {
      const std::optional<CurrentForm> form = current_form(*found);
      if (form && form->hidden_alias == part.dos) {
        host = form->hidden_directory;
        continue;
      }
    }
    if (part.last) {
      if (const std::optional<DosDevice> device = dos_device(part.dos)) {
        Place place;
        place.exists = true;
        place.device = device;
        return place;
      }
    }
    const Match match = match_part(host, part);
    if (match.error) return refused(match.error);
    if (!match.name) {
      if (part.last)
        return refused(dos_error::file_not_found, join_path(host, wide_name(part.dos)));
      return refused(dos_error::path_not_found);
    }
    host = join_path(host, *match.name);
    if (!part.last && !match.directory) return refused(dos_error::path_not_found);
  }
  Place place;
  place.host_path = std::move(host);
  place.exists = true;
  return place;
}

}  // namespace vornel::platform::windows
