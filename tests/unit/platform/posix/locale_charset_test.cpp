/*
 * Checks, one locale name a row, which terminal charset the name leads to: a codeset after the dot
 * outweighs the modifier, so "de_DE.UTF-8@euro" is UTF-8 while "fr_FR@euro" is Latin-9.
 */
#include "platform/posix/locale_charset.hpp"
#include "support/charset_print.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vornel::platform::posix {
namespace {

using terminal::Charset;

struct LocaleCase {
  std::string name;
  // Also ascii for a codeset that is none of the others, such as KOI8-R.
  Charset charset;
};

class LocaleCharsets : public ::testing::TestWithParam<LocaleCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LocaleCase; the quotes keep the empty name visible.
void PrintTo(const LocaleCase& c, std::ostream* out) {
  *out << '"' << c.name << '"';
}

TEST_P(LocaleCharsets, ComeFromTheCodesetOrTheModifier) {
  EXPECT_EQ(charset_of_locale(GetParam().name), GetParam().charset) << GetParam().name;
}

// Case and punctuation do not count, but the whole number does: "iso88591" is Latin-1 and
// "iso885915" Latin-9, so matching a prefix would fail here.
INSTANTIATE_TEST_SUITE_P(
    Names, LocaleCharsets,
    ::testing::Values(
        LocaleCase{"en_US.UTF-8", Charset::utf8}, LocaleCase{"C.utf8", Charset::utf8},
        LocaleCase{"UTF-8", Charset::utf8}, LocaleCase{"de_DE.UTF-8@euro", Charset::utf8},
        LocaleCase{"de_DE.ISO-8859-1", Charset::latin1},
        LocaleCase{"de_DE.ISO8859-1", Charset::latin1},
        LocaleCase{"fr_FR.iso88591", Charset::latin1}, LocaleCase{"fr_FR.LATIN1", Charset::latin1},
        LocaleCase{"fr_FR.8859-1", Charset::latin1},
        LocaleCase{"fr_FR.iso_8859_1", Charset::latin1},
        LocaleCase{"fr_FR.ISO-8859-15", Charset::latin9},
        LocaleCase{"fr_FR.iso885915@euro", Charset::latin9},
        LocaleCase{"fr_FR.Latin9", Charset::latin9}, LocaleCase{"fr_FR@euro", Charset::latin9},
        LocaleCase{"C", Charset::ascii}, LocaleCase{"POSIX", Charset::ascii},
        LocaleCase{"", Charset::ascii}, LocaleCase{"ru_RU.KOI8-R", Charset::ascii},
        LocaleCase{"de_DE.ISO-8859-2", Charset::ascii}, LocaleCase{"en_US.", Charset::ascii},
        // Without a codeset, asked of the C library: not installed
        LocaleCase{"xx_XX", Charset::ascii}, LocaleCase{"/etc/passwd", Charset::ascii}));

}  // namespace
}  // namespace vornel::platform::posix
