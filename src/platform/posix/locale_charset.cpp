#include "platform/posix/locale_charset.hpp"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace vornel::platform::posix {

using terminal::Charset;

namespace {

// A codeset's name in lower case without '-' and '_', so that ISO-8859-1,
// ISO8859-1 and iso_8859_1 are alike.
std::string folded(std::string_view name) {
  std::string plain;
  for (char c : name) {
    if (c != '-' && c != '_')
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return plain;
}

std::optional<Charset> charset_named(std::string_view codeset) {
  const std::string name = folded(codeset);
  if (name == "utf8") return Charset::utf8;
  if (name == "iso88591" || name == "latin1" || name == "88591") return Charset::latin1;
  if (name == "iso885915" || name == "latin9" || name == "885915") return Charset::latin9;
  return std::nullopt;
}

// Only a plain name is asked for: no path, nothing the C library would read
// as one.
bool plain_locale_name(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@';
  });
}

// The codeset of an installed locale, asked of the C library without
// changing the process's own locale; empty when it is not installed.
std::string installed_codeset(std::string_view name) {
  if (!plain_locale_name(name)) return {};
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, std::string(name).c_str(), locale_t{});
  if (locale == locale_t{}) return {};
  std::string codeset = ::nl_langinfo_l(CODESET, locale);
  ::freelocale(locale);
  return codeset;
}

}  // namespace

Charset charset_of_locale(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('@'));
  const std::string_view modifier =
      base.size() < name.size() ? name.substr(base.size() + 1) : std::string_view();
  const std::size_t dot = base.find('.');
  if (dot != std::string_view::npos) {
    return charset_named(base.substr(dot + 1)).value_or(Charset::ascii);
  }
  if (const std::optional<Charset> charset = charset_named(base)) return *charset;
  if (modifier == "euro") return Charset::latin9;
  if (base.empty() || base == "C" || base == "POSIX") return Charset::ascii;
  return charset_named(installed_codeset(name)).value_or(Charset::ascii);
}

}  // namespace vornel::platform::posix
