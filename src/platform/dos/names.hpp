#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::platform::dos {

// The forms of names that DOS knows, shared by the name rules of the program
// and by hosts that show their own names to DOS.

// A character that no DOS name may hold: a control character or one of
// " + , : ; < = > [ ] |.
bool forbidden_in_name(unsigned char c);

// A character that one part of a name cannot hold: one forbidden in a name,
// a wildcard (* ?) or a separator (\ /).
bool forbidden_in_part(unsigned char c);

// The 8.3 rule for the characters of one part, taken one at a time: eight of
// base name, a dot before a ninth, three of extension; the characters after
// those are dropped.
class EightThree {
 public:
  // What becomes of a character other than a dot.
  enum class Next {
    keep,           // it is the next character of the part
    dot_then_keep,  // a dot goes before it: it begins the extension
    drop,           // past the extension's three
  };
  Next next();
  // A dot written in the part; false when the part has its extension already.
  bool dot();

 private:
  std::size_t base_ = 0;
  std::size_t extension_ = 0;
  bool in_extension_ = false;
};

// A DOS part as DOS keeps it and the host names it: no blanks at the end of
// the base name or of the extension, and no dot with no extension after it
// ("NODES." is "NODES", "PAGE.00 " is "PAGE.00").
std::string host_form(std::string_view part);

// The short form of a host name: the 8.3 rule in upper case, kept as
// host_form keeps it. None when the name has none: a leading dot, a second
// dot, a character that a part cannot hold, nothing left.
std::optional<std::string> short_form(std::string_view name);

// The private name of a new file that is to take the host name `name`: a
// dot first, which no DOS name has, so that no listing shows it as a file
// of DOS; then the name, a dot and eight letters or digits mixed from the
// process, the clock and the attempt, which no other run picks at the same
// moment.
std::string replacement_name(std::string_view name, std::uint64_t process, std::uint64_t clock,
                             int attempt);

// The stable alias of a host name that has no short form: up to four of its
// usable characters, "~" and three hexadecimal digits of a hash of the whole
// name. The same name has the same alias on every run and every host.
std::string alias(std::string_view name);

// The name under which a host entry appears to DOS: its short form, or its
// alias when it has none.
std::string dos_name(std::string_view host_name);

// The parts of a DOS path, split at each backslash (or slash); a leading
// one, which roots the path, is not a part ("\BBS\NODES\" is BBS, NODES
// and an empty last part).
std::vector<std::string_view> path_parts(std::string_view path);

// The devices that DOS knows by name in every directory, with or without an
// extension: NUL, CON, AUX, PRN, COM1 to COM4, LPT1 to LPT3, CLOCK$.
enum class DosDevice {
  null,       // NUL and CLOCK$: take everything, give nothing
  console,    // CON: the keyboard and the screen
  not_ready,  // AUX, PRN, COMn, LPTn: no such port on this machine
};

// The device that a DOS name part names, if any.
std::optional<DosDevice> dos_device(std::string_view part);

// The 32-bit FNV-1a hash of `bytes`, continued from `hash` (the hash of what
// came before them; the start value for none).
inline constexpr std::uint32_t kFnv1aStart = 2166136261u;
std::uint32_t fnv1a(std::string_view bytes, std::uint32_t hash = kFnv1aStart);

// The last `digits` hexadecimal digits of `value`, in upper case.
std::string hex_digits(std::uint32_t value, int digits);

}  // namespace vornel::platform::dos
