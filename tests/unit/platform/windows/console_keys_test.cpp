// The console's key records as the PC key words the keyboard BIOS gives.

#include "platform/windows/console_keys.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

namespace vornel::platform::windows {
namespace {

// The key's values stand in the order virtual key, scan code, character, control state. An empty
// word means that the record yields no key at all.
struct Case {
  const char* name;
  ConsoleKey key;
  std::optional<KeyWord> word;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// The case names hold spaces and punctuation, which GoogleTest refuses in test names, so the suite
// is instantiated without a name generator and the cases run under their index.
class ConsoleKeys : public ::testing::TestWithParam<Case> {};

// A word is the scan code in the high byte and the character in the low one: 1Eh with 'a' (61h)
// gives 1E61h. Some combinations have a scan code of their own: Ctrl turns Left's 4Bh into 73h,
// Shift turns F1's 3Bh into 54h, and Alt turns the digit 1's 02h into 78h with character 0.
TEST_P(ConsoleKeys, GiveThePcKeyWord) {
  // Both sides are optionals, so a refused key matches only an empty result; a word of 0 would
  // fail.
  EXPECT_EQ(pc_key_word(GetParam().key), GetParam().word);
}

constexpr std::uint32_t kShift = SHIFT_PRESSED;
constexpr std::uint32_t kCtrl = LEFT_CTRL_PRESSED;
constexpr std::uint32_t kAlt = LEFT_ALT_PRESSED;
// Windows reports AltGr as left Ctrl together with right Alt. This pair must not be treated as
// plain Alt: AltGr-q keeps its character (1040h), while Alt-a loses it (1E00h).
constexpr std::uint32_t kAltGr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;

// Records as Windows and wine give them.
INSTANTIATE_TEST_SUITE_P(
    Records, ConsoleKeys,
    ::testing::Values(
        Case{"a", {'A', 0x1E, u'a', 0}, 0x1E61},
        Case{"shifted A", {'A', 0x1E, u'A', kShift}, 0x1E41},
        Case{"digit", {'1', 0x02, u'1', 0}, 0x0231},
        // A German layout's z lies on the US y key: the record's scan code is the PC's.
        Case{"z of a German layout", {'Z', 0x15, u'z', 0}, 0x157A},
        Case{"character without a scan code", {0, 0, u'q', 0}, 0x1071},
        Case{"Ctrl-C", {'C', 0x2E, 0x03, kCtrl}, 0x2E03},
        Case{"Ctrl-2", {'2', 0x03, 0, kCtrl}, 0x0300},
        Case{"Esc with character 0 (wine)", {VK_ESCAPE, 0x01, 0, 0}, 0x011B},
        Case{"Esc with 1Bh (Windows)", {VK_ESCAPE, 0x01, 0x1B, 0}, 0x011B},
        Case{"Enter", {VK_RETURN, 0x1C, u'\r', 0}, 0x1C0D},
        Case{"keypad Enter", {VK_RETURN, 0x1C, u'\r', ENHANCED_KEY}, 0x1C0D},
        Case{"Ctrl-Enter", {VK_RETURN, 0x1C, u'\n', kCtrl}, 0x1C0A},
        Case{"Backspace", {VK_BACK, 0x0E, 0x08, 0}, 0x0E08},
        Case{"Tab", {VK_TAB, 0x0F, u'\t', 0}, 0x0F09},
        Case{"Shift-Tab", {VK_TAB, 0x0F, 0, kShift}, 0x0F00},
        Case{"Left", {VK_LEFT, 0x4B, 0, ENHANCED_KEY}, 0x4B00},
        Case{"Ctrl-Left", {VK_LEFT, 0x4B, 0, kCtrl | ENHANCED_KEY}, 0x7300},
        Case{"Ctrl-Right", {VK_RIGHT, 0x4D, 0, kCtrl}, 0x7400},
        Case{"Home", {VK_HOME, 0x47, 0, ENHANCED_KEY}, 0x4700},
        Case{"Ctrl-End", {VK_END, 0x4F, 0, kCtrl}, 0x7500},
        Case{"Insert", {VK_INSERT, 0x52, 0, 0}, 0x5200},
        Case{"Delete", {VK_DELETE, 0x53, 0, 0}, 0x5300},
        Case{"PgUp", {VK_PRIOR, 0x49, 0, 0}, 0x4900}, Case{"Up", {VK_UP, 0x48, 0, 0}, 0x4800},
        Case{"F1", {VK_F1, 0x3B, 0, 0}, 0x3B00}, Case{"Shift-F1", {VK_F1, 0x3B, 0, kShift}, 0x5400},
        Case{"Alt-F10", {VK_F10, 0x44, 0, kAlt}, 0x7100}, Case{"F12", {VK_F12, 0x58, 0, 0}, 0x8600},
        Case{"Alt-a", {'A', 0x1E, u'a', kAlt}, 0x1E00},
        Case{"Alt-1", {'1', 0x02, u'1', kAlt}, 0x7800},
        Case{"keypad 5 with NumLock", {VK_NUMPAD5, 0x4C, u'5', NUMLOCK_ON}, 0x4C35},
        Case{"Alt with a keypad digit", {VK_NUMPAD5, 0x4C, u'5', kAlt | NUMLOCK_ON}, std::nullopt},
        Case{"AltGr-q types @", {'Q', 0x10, u'@', kAltGr}, 0x1040},
        Case{"é (wine: scan code 0)", {0, 0, u'é', 0}, 0x0082}, Case{"½", {0, 0, u'½', 0}, 0x00AB},
        Case{"a character without a glyph", {0, 0, u'€', 0}, std::nullopt},
        Case{"Shift alone", {VK_SHIFT, 0x2A, 0, kShift}, std::nullopt},
        Case{"Ctrl alone", {VK_CONTROL, 0x1D, 0, kCtrl}, std::nullopt},
        Case{"a key wine lost", {0, 0, 0, 0}, std::nullopt}));

}  // namespace
}  // namespace vornel::platform::windows
