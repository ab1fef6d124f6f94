#pragma once

#include <string_view>

#include "platform/terminal/charset.hpp"

namespace vornel::platform::posix {

// The character set of a locale name (language[_territory][.codeset][@modifier]):
// the codeset decides, spelt in any case, with or without '-' and '_'
// (UTF-8, ISO-8859-1 or latin1, ISO-8859-15 or latin9). Without a codeset, a
// name that is one decides as well (UTF-8), the modifier @euro means
// Latin-9, and another name is asked of the C library as an installed
// locale (en_US may be Latin-1). C, POSIX, an empty name and any other set
// give Charset::ascii.
terminal::Charset charset_of_locale(std::string_view name);

}  // namespace vornel::platform::posix
