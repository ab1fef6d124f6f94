/*
 * Feeds decode_key the bytes a terminal sends and compares the key words that come out with
 * tables. A scripted TerminalBytes source hands over one byte a call and answers -1 when none is
 * there. In keys_of that happens only at the end of the bytes, in keys_of_bursts also after each
 * burst, which shows what becomes of a sequence broken off in the middle.
 */
#include "platform/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornel::platform::terminal {
namespace {

// Decodes every key in `bytes`; the bytes all came at once and nothing
// follows them.
std::vector<KeyWord> keys_of(const std::string& bytes) {
  std::size_t at = 0;
  // The cast keeps byte FFh apart from the -1 that means no byte: where char is signed, FFh would
  // otherwise read as the end. The int argument is ignored, so no test waits.
  TerminalBytes source(
      [&](int) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; });
  std::vector<KeyWord> keys;
  // A call that gives no key must not end this loop, since keys may follow what was passed over.
  // `at` counts bytes handed out, not keys: after C3h and a it is 2 while the a is still due as a
  // key.
  while (at < bytes.size()) {
    if (auto key = decode_key(source, 0)) keys.push_back(*key);
  }
  // A byte put back at the very end is still to be read.
  while (auto key = decode_key(source, 0)) keys.push_back(*key);
  return keys;
}

// A key word has the PC scan code in its high byte and the character in its low byte: 1E61h is the
// A key (1Eh) giving a (61h). An empty `keys` means that the bytes give no key at all.
struct KeyCase {
  std::string bytes;
  std::vector<KeyWord> keys;
};

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, BecomePcKeyWords) {
  EXPECT_EQ(keys_of(GetParam().bytes), GetParam().keys)
      << "bytes " << ::testing::PrintToString(GetParam().bytes);
}

// A control byte such as 03h takes the scan code of its Ctrl key: Ctrl-C is 2E03h. 7Fh and 08h
// both become Backspace, while \r and \n stay apart as 1C0Dh and 1C0Ah. The NUL case needs
// std::string(1, '\0'), because a string built from the literal "\0" would be empty.
INSTANTIATE_TEST_SUITE_P(
    PlainKeys, TerminalKeys,
    ::testing::Values(KeyCase{"a", {0x1E61}}, KeyCase{"A", {0x1E41}}, KeyCase{"1", {0x0231}},
                      KeyCase{"~", {0x297E}}, KeyCase{" ", {0x3920}}, KeyCase{"\r", {0x1C0D}},
                      KeyCase{"\x7f", {0x0E08}}, KeyCase{"\x08", {0x0E08}}, KeyCase{"\t", {0x0F09}},
                      KeyCase{"\n", {0x1C0A}}, KeyCase{"\x03", {0x2E03}}, KeyCase{"\x01", {0x1E01}},
                      KeyCase{std::string(1, '\0'), {0x0300}}, KeyCase{"\x1c", {0x2B1C}},
                      KeyCase{"\x1b", {0x011B}},  // a lone Esc
                      KeyCase{"ab\x1b[Dc", {0x1E61, 0x3062, 0x4B00, 0x2E63}}));

// The number behind the semicolon is 1 plus the modifiers, Shift 1, Alt 2 and Ctrl 4, so 1;5D is
// Ctrl-Left, 7300h. Shift changes nothing for Left: 1;2D is 4B00h. A lone number before a letter
// can be the modifier too, as in [5D, but before ~ it names the key, as in [5~.
INSTANTIATE_TEST_SUITE_P(
    CursorKeys, TerminalKeys,
    ::testing::Values(
        KeyCase{"\x1b[A", {0x4800}}, KeyCase{"\x1b[B", {0x5000}}, KeyCase{"\x1b[C", {0x4D00}},
        KeyCase{"\x1b[D", {0x4B00}}, KeyCase{"\x1bOD", {0x4B00}}, KeyCase{"\x1b[H", {0x4700}},
        KeyCase{"\x1b[F", {0x4F00}}, KeyCase{"\x1bOH", {0x4700}}, KeyCase{"\x1b[1~", {0x4700}},
        KeyCase{"\x1b[4~", {0x4F00}}, KeyCase{"\x1b[2~", {0x5200}}, KeyCase{"\x1b[3~", {0x5300}},
        KeyCase{"\x1b[5~", {0x4900}}, KeyCase{"\x1b[6~", {0x5100}}, KeyCase{"\x1b[1;5D", {0x7300}},
        KeyCase{"\x1b[1;5C", {0x7400}}, KeyCase{"\x1b[1;5F", {0x7500}},
        KeyCase{"\x1b[1;5H", {0x7700}}, KeyCase{"\x1b[6;5~", {0x7600}},
        KeyCase{"\x1b[1;2D", {0x4B00}}, KeyCase{"\x1b[1;3D", {0x9B00}},
        KeyCase{"\x1b[5D", {0x7300}}, KeyCase{"\x1bOd", {0x7300}},  // rxvt Ctrl-Left
        KeyCase{"\x1b[7^", {0x7700}},                               // rxvt Ctrl-Home
        KeyCase{"\x1b[2$a", {0x5200, 0x1E61}},                      // rxvt Shift-Ins, then a
        KeyCase{"\x1b[Z", {0x0F00}}));

// F1 to F10 have ten scan codes in a row for each modifier, from 3Bh plain, 54h Shift, 5Eh Ctrl
// and 68h Alt: Shift-F10 is 54h + 9 = 5Dh. F11 and F12 lie apart, in pairs from 85h on. The
// numbers before ~ have gaps: 15 is F5, 17 is F6.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, TerminalKeys,
    ::testing::Values(KeyCase{"\x1bOP", {0x3B00}}, KeyCase{"\x1bOS", {0x3E00}},
                      KeyCase{"\x1b[11~", {0x3B00}}, KeyCase{"\x1b[15~", {0x3F00}},
                      KeyCase{"\x1b[17~", {0x4000}}, KeyCase{"\x1b[21~", {0x4400}},
                      KeyCase{"\x1b[23~", {0x8500}}, KeyCase{"\x1b[24~", {0x8600}},
                      KeyCase{"\x1b[[A", {0x3B00}}, KeyCase{"\x1b[1;2P", {0x5400}},
                      KeyCase{"\x1b[21;2~", {0x5D00}}, KeyCase{"\x1b[1;5P", {0x5E00}},
                      KeyCase{"\x1b[21;5~", {0x6700}}, KeyCase{"\x1b[1;3P", {0x6800}},
                      KeyCase{"\x1b[21;3~", {0x7100}}, KeyCase{"\x1b[23;2~", {0x8700}},
                      KeyCase{"\x1b[24;2~", {0x8800}}, KeyCase{"\x1b[23;5~", {0x8900}},
                      KeyCase{"\x1b[24;5~", {0x8A00}}, KeyCase{"\x1b[23;3~", {0x8B00}},
                      KeyCase{"\x1b[24;3~", {0x8C00}}));

// Esc right before a character is Alt with that key, and the low byte is 0. Shift is lost: _ gives
// 8200h just as - does. Before 01h or another Esc it stays a key of its own. Literals are split
// after \x1b where a hex digit follows, since "\x1ba" would be read as one longer escape.
INSTANTIATE_TEST_SUITE_P(AltKeys, TerminalKeys,
                         ::testing::Values(KeyCase{"\x1b"
                                                   "a",
                                                   {0x1E00}},
                                           KeyCase{"\x1bZ", {0x2C00}},
                                           KeyCase{"\x1b"
                                                   "1",
                                                   {0x7800}},
                                           KeyCase{"\x1b"
                                                   "0",
                                                   {0x8100}},
                                           KeyCase{"\x1b-", {0x8200}}, KeyCase{"\x1b=", {0x8300}},
                                           KeyCase{"\x1b[", {0x1A00}},  // Alt-[, nothing behind it
                                           KeyCase{"\x1b\x7f", {0x0E00}},
                                           // the openers of control strings, nothing behind them
                                           KeyCase{"\x1b]", {0x1B00}}, KeyCase{"\x1bP", {0x1900}},
                                           KeyCase{"\x1b_", {0x8200}}, KeyCase{"\x1b^", {0x7D00}},
                                           KeyCase{"\x1bX", {0x2D00}},
                                           KeyCase{"\x1b\x1b", {0x011B, 0x011B}},
                                           KeyCase{"\x1b\x01", {0x011B, 0x1E01}}));

// Sequences that are no key, broken ones, and characters outside the upper
// half of code page 437 give nothing, and never a control key.
INSTANTIATE_TEST_SUITE_P(NoKey, TerminalKeys,
                         ::testing::Values(KeyCase{"\x1b[<0;1;1M", {}}, KeyCase{"\x1b[200~", {}},
                                           KeyCase{"\x1b[1;5", {}}, KeyCase{"\x1b[99~", {}},
                                           KeyCase{"\x1b[1\r", {0x1C0D}},
                                           KeyCase{"\xe2\x98\xba", {}},  // U+263A, the glyph of 01h
                                           KeyCase{"\xe2\x82\xac", {}},  // the euro sign
                                           KeyCase{"\xf0\x9f\x98\x80",
                                                   {}},  // beyond the basic plane
                                           KeyCase{"\xff", {}},
                                           KeyCase{"\xc3"
                                                   "a",
                                                   {0x1E61}}));

// What the terminal sends that is no key goes whole: the key typed after it
// is the only one.
INSTANTIATE_TEST_SUITE_P(
    PassedOverWhole, TerminalKeys,
    ::testing::Values(KeyCase{"\x1b[?1;2ca", {0x1E61}},   // device attributes
                      KeyCase{"\x1b[12;2$ya", {0x1E61}},  // a mode report
                      KeyCase{"\x1b[Ia", {0x1E61}}, KeyCase{"\x1b[Oa", {0x1E61}},  // focus in, out
                      KeyCase{"\x1b[200~a", {0x1E61}},                             // a paste mark
                      KeyCase{"\x1b[M !!a", {0x1E61}},  // X10 mouse press at 1,1
                      KeyCase{"\x1b[M#\xff\x1b"
                              "a",
                              {0x1E61}},                    // its bytes, whatever they are
                      KeyCase{"\x1b[<0;10;5Ma", {0x1E61}},  // SGR mouse press
                      KeyCase{"\x1b[<0;10;5ma", {0x1E61}},  // ... and release
                      KeyCase{"\x1b[32;10;5Ma", {0x1E61}},  // urxvt mouse
                      KeyCase{"\x1bO a", {0x1E61}},         // SS3 and its one byte
                      KeyCase{"\x1bOMa", {0x1E61}},
                      KeyCase{"\x1b]11;rgb:0000/0000/0000\aa", {0x1E61}},      // OSC to BEL
                      KeyCase{"\x1b]11;rgb:0000/0000/0000\x1b\\a", {0x1E61}},  // OSC to ST
                      KeyCase{"\x1b]0;\x7f\r\t\x03\aa", {0x1E61}},     // OSC holding control bytes
                      KeyCase{"\x1bP1$r0m\x1b\\a", {0x1E61}},          // DCS
                      KeyCase{"\x1b_Gi=1;OK\x1b\\a", {0x1E61}},        // APC
                      KeyCase{"\x1b^note\x1b\\a", {0x1E61}},           // PM
                      KeyCase{"\x1bXtext\aa", {0x1E61}},               // SOS
                      KeyCase{"\x1b]0;cut\x1b[Da", {0x4B00, 0x1E61}},  // cut short by a key
                      KeyCase{"\x1b]0;cut\x1b]0;off\aa", {0x1E61}},    // ... or by another string
                      KeyCase{"\x1b]0;never ended", {}}));

// Bytes that come in bursts, with a pause longer than kSequenceWaitMs after
// each.
std::vector<KeyWord> keys_of_bursts(const std::vector<std::string>& bursts) {
  std::string bytes;
  std::vector<std::size_t> pauses;
  // Each entry is the offset in `bytes` where a burst ends: {"\x1b[M ", "a"} gives 4 and 5.
  for (const std::string& burst : bursts) pauses.push_back(bytes.append(burst).size());
  std::size_t at = 0;
  std::size_t next_pause = 0;
  TerminalBytes source([&](int) {
    // A pause is told once, as a single -1; next_pause moves on so that the next read gets the
    // first byte of the following burst.
    if (next_pause < pauses.size() && at == pauses[next_pause]) {
      ++next_pause;
      return -1;
    }
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1;
  });
  std::vector<KeyWord> keys;
  // Runs until the last pause has been told, not just until the bytes are used up, so the decoder
  // also meets the silence after the final burst.
  while (next_pause < pauses.size()) {
    if (auto key = decode_key(source, 0)) keys.push_back(*key);
  }
  return keys;
}

struct BurstCase {
  std::vector<std::string> bursts;
  std::vector<KeyWord> keys;
};

class TerminalBursts : public ::testing::TestWithParam<BurstCase> {};

TEST_P(TerminalBursts, ASequenceBrokenOffEndsAtThePause) {
  EXPECT_EQ(keys_of_bursts(GetParam().bursts), GetParam().keys)
      << "bursts " << ::testing::PrintToString(GetParam().bursts);
}

// What was begun before the pause is dropped, and the a after it is a key of its own: the mouse
// report [M still lacks two of its three bytes, yet doesn't take the a. An opener with nothing
// behind it is a key instead, so Esc ] gives Alt-], 1B00h.
INSTANTIATE_TEST_SUITE_P(Pauses, TerminalBursts,
                         ::testing::Values(BurstCase{{"\x1b]0;no end", "a"}, {0x1E61}},
                                           BurstCase{{"\x1bPq#0;2", "a"}, {0x1E61}},
                                           BurstCase{{"\x1b]0;no end\x1b", "a"}, {0x1E61}},
                                           BurstCase{{"\x1b[M ", "a"}, {0x1E61}},
                                           BurstCase{{"\x1b[1;5", "a"}, {0x1E61}},
                                           BurstCase{{"\x1b]", "a"}, {0x1B00, 0x1E61}},
                                           BurstCase{{"\x1b", "a"}, {0x011B, 0x1E61}}));

// These characters come with no scan code: the high byte is 0 and the low byte is the code page
// 437 code. C3 A9 is U+00E9, which is 82h.
INSTANTIATE_TEST_SUITE_P(Utf8, TerminalKeys,
                         ::testing::Values(KeyCase{"\xc3\xa9", {0x0082}},      // e acute
                                           KeyCase{"\xe2\x96\x91", {0x00B0}},  // light shade
                                           KeyCase{"\xce\xb1", {0x00E0}},      // alpha
                                           KeyCase{"\xc2\xa0", {0x00FF}}));

}  // namespace
}  // namespace vornel::platform::terminal
