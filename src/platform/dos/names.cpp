/*
 * Turns names between their host and DOS forms by text alone, without touching a disk. A host name
 * goes through the 8.3 rule character by character and then loses its trailing blanks; a name
 * refused at either step gets a hashed alias instead. Splitting of paths, recognition of device
 * names and the private names of replacement files stand beside this, and nothing is kept between
 * calls.
 */
#include "platform/dos/names.hpp"

#include "base/text.hpp"

namespace vornel::platform::dos {

using base::upper;

// Taking the byte as unsigned keeps those from 80h up out of the control-character test.
bool forbidden_in_name(unsigned char c) {
  constexpr std::string_view kForbidden = "\"+,:;<=>[]|";
  return c < 0x20 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

bool forbidden_in_part(unsigned char c) {
  constexpr std::string_view kNotInPart = "*?\\/";
  return forbidden_in_name(c) || kNotInPart.find(static_cast<char>(c)) != std::string_view::npos;
}

// For "LONGFILENAME" the first eight calls keep, the ninth (N) asks for a dot and counts as the
// first extension character, A and M are kept, and the last E is dropped.
EightThree::Next EightThree::next() {
  Next next = Next::keep;
  if (!in_extension_ && base_ == 8) {
    in_extension_ = true;
    next = Next::dot_then_keep;
  }
  if (!in_extension_) {
    ++base_;
  } else if (extension_ == 3) {
    return Next::drop;
  } else {
    ++extension_;
  }
  return next;
}

// A dot that next() asked for counts too: "LONGFILEN.TXT" is refused at its written dot, since the
// ninth character already began the extension.
bool EightThree::dot() {
  if (in_extension_) return false;
  in_extension_ = true;
  return true;
}

std::string host_form(std::string_view part) {
  const auto trimmed = [](std::string_view text) {
    // For text that is all blanks the search gives npos, and adding 1 wraps to 0, so the result is
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  const std::size_t dot = part.find('.');
  std::string result(trimmed(part.substr(0, dot)));
  if (dot == std::string_view::npos) return result;
  const std::string_view extension = trimmed(part.substr(dot + 1));
  if (!extension.empty()) result.append(".").append(extension);
  return result;
}

namespace {

// The 8.3 rule applied to a host name; none when it breaks the part rules.
std::optional<std::string> part_rules(std::string_view name) {
  if (name.empty() || name.front() == '.') return std::nullopt;
  std::string result;
  EightThree rule;
  for (unsigned char c : name) {
    if (c == '.') {
      if (!rule.dot()) return std::nullopt;
      result += '.';
      continue;
    }
    // Tested before the counting, so a forbidden character refuses the name even where it would
    // have been dropped.
    if (forbidden_in_part(c)) return std::nullopt;
    switch (rule.next()) {
      case EightThree::Next::dot_then_keep:
        result += '.';
        [[fallthrough]];
      case EightThree::Next::keep:
        result += upper(static_cast<char>(c));
        break;
      case EightThree::Next::drop:
        break;
    }
  }
  return result;
}

}  // namespace

std::optional<std::string> short_form(std::string_view name) {
  std::optional<std::string> ruled = part_rules(name);
  if (!ruled) return std::nullopt;
  // Blanks before an extension can leave a name that begins with its dot.
  std::string kept = host_form(*ruled);
  if (kept.empty() || kept.front() == '.') return std::nullopt;
  return kept;
}

std::string alias(std::string_view name) {
  std::string result;
  for (unsigned char c : name) {
    // Four characters, "~" and three digits keep an alias within the eight of a base name.
    if (result.size() == 4) break;
    if (c != '.' && !forbidden_in_part(c)) result += upper(static_cast<char>(c));
  }
  return result + '~' + hex_digits(fnv1a(name), 3);
}

std::string dos_name(std::string_view host_name) {
  if (auto form = short_form(host_name)) return *form;
  return alias(host_name);
}

std::optional<DosDevice> dos_device(std::string_view part) {
  std::string base(part.substr(0, part.find('.')));
  for (char& c : base) c = upper(c);
  if (base == "NUL" || base == "CLOCK$") return DosDevice::null;
  if (base == "CON") return DosDevice::console;
  constexpr std::string_view kPorts[] = {"AUX",  "PRN",  "COM1", "COM2", "COM3",
                                         "COM4", "LPT1", "LPT2", "LPT3"};
  for (std::string_view port : kPorts) {
    if (base == port) return DosDevice::not_ready;
  }
  return std::nullopt;
}

std::vector<std::string_view> path_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) start = 1;
  // The bound is inclusive so that a path ending in a separator, or an empty one, still yields an
  // empty last part. The parts are views into the caller's text, which must outlive them.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::uint32_t fnv1a(std::string_view bytes, std::uint32_t hash) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}

std::string hex_digits(std::uint32_t value, int digits) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string result;
  // Three digits of 1ABCh use shifts 8, 4 and 0 and give "ABC". More than eight digits would shift
  // past the 32 bits.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) result += kHex[(value >> shift) & 0xF];
  return result;
}

std::string replacement_name(std::string_view name, std::uint64_t process, std::uint64_t clock,
                             int attempt) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  const std::uint64_t mixed =
      (process << 32) ^ clock ^ (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15u);
  std::string own(1, '.');
  own.append(name).push_back('.');
  // Counting to eight rather than stopping at zero keeps the length fixed: ten characters more
  // than the name.
  for (std::uint64_t rest = mixed, i = 0; i < 8; ++i, rest /= 36) own += kDigits[rest % 36];
  return own;
}

}  // namespace vornel::platform::dos
