#include "platform/dos/names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vornel::platform {
namespace {

// Aliases appear in paths that users keep: they are pinned here, digit for
// digit, so that a change of the hash or of its digits shows.
TEST(DosNames, HostNamesKeepTheirShortFormOrAlias) {
  struct Case {
    std::string_view host;
    std::string_view dos;
  };
  const Case cases[] = {
      {"longdirectory", "LONGDIRE.CTO"},
      {"notes .txt", "NOTES.TXT"},
      {"ab.c d", "AB.C D"},
      {".config", "CONF~CF3"},
      {"a.tar.gz", "ATAR~DA8"},
      {"read me*", "READ~2D9"},
      {"back\\slash", "BACK~F5F"},
      {"...", "~C19"},
      {"abcdefghi.jklmn", "ABCD~0EC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host));
    EXPECT_EQ(dos::short_form(c.host).value_or(dos::alias(c.host)), c.dos);
  }
}

TEST(DosNames, Fnv1aAndItsDigits) {
  EXPECT_EQ(dos::fnv1a(""), 0x811c9dc5u);
  EXPECT_EQ(dos::fnv1a("a"), 0xe40c292cu);
  EXPECT_EQ(dos::fnv1a("bar", dos::fnv1a("foo")), 0xbf9cf968u);
  EXPECT_EQ(dos::hex_digits(0xbf9cf968u, 7), "F9CF968");
  EXPECT_EQ(dos::hex_digits(0x0a5u, 3), "0A5");
}

// The characters that make a given name break the name rules (error 64);
// wildcards and separators are the name rules' own business.
TEST(DosNames, CharactersForbiddenInANameAndInAPart) {
  std::string in_name;
  std::string in_part_only;
  for (int c = 0x20; c < 0x100; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (dos::forbidden_in_name(byte)) in_name += static_cast<char>(byte);
    if (dos::forbidden_in_part(byte) && !dos::forbidden_in_name(byte))
      in_part_only += static_cast<char>(byte);
  }
  EXPECT_EQ(in_name, "\"+,:;<=>[]|");
  EXPECT_EQ(in_part_only, "*/?\\");
  EXPECT_TRUE(dos::forbidden_in_name(0x1F));
  EXPECT_TRUE(dos::forbidden_in_part(0x01));
}

}  // namespace
}  // namespace vornel::platform
