#include "platform/terminal/key_decoder.hpp"
#include "support/charset_print.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornel::platform::terminal {
namespace {

// Decodes every key in `bytes`; the bytes all came at once and nothing
// follows them.
std::vector<KeyWord> keys_of(const std::string& bytes, const KeySettings& settings = {}) {
  std::size_t at = 0;
  TerminalBytes source(
      [&](int) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; });
  std::vector<KeyWord> keys;
  while (at < bytes.size()) {
    if (auto key = decode_key(source, 0, settings)) keys.push_back(*key);
  }
  // Bytes put back at the very end, up to three, are still to be read.
  for (int i = 0; i < 3; ++i) {
    if (auto key = decode_key(source, 0, settings)) keys.push_back(*key);
  }
  return keys;
}

struct KeyCase {
  std::string bytes;
  std::vector<KeyWord> keys;
  KeySettings settings = {};
};

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

// A case by its bytes, and the settings where they are not the usual ones.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.bytes);
  if (c.settings.charset != Charset::utf8)
    *out << " " << ::testing::PrintToString(c.settings.charset);
  if (c.settings.rxvt_function_keys) *out << " rxvt";
}

TEST_P(TerminalKeys, BecomePcKeyWords) {
  EXPECT_EQ(keys_of(GetParam().bytes, GetParam().settings), GetParam().keys)
      << "bytes " << ::testing::PrintToString(GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    PlainKeys, TerminalKeys,
    ::testing::Values(KeyCase{"a", {0x1E61}}, KeyCase{"A", {0x1E41}}, KeyCase{"1", {0x0231}},
                      KeyCase{"~", {0x297E}}, KeyCase{" ", {0x3920}}, KeyCase{"\r", {0x1C0D}},
                      KeyCase{"\x7f", {0x0E08}}, KeyCase{"\x08", {0x0E08}}, KeyCase{"\t", {0x0F09}},
                      KeyCase{"\n", {0x1C0A}}, KeyCase{"\x03", {0x2E03}}, KeyCase{"\x01", {0x1E01}},
                      KeyCase{std::string(1, '\0'), {0x0300}}, KeyCase{"\x1c", {0x2B1C}},
                      KeyCase{"\x1b", {0x011B}},  // a lone Esc
                      KeyCase{"ab\x1b[Dc", {0x1E61, 0x3062, 0x4B00, 0x2E63}}));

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

constexpr KeySettings kAscii{.charset = Charset::ascii};
constexpr KeySettings kLatin1{.charset = Charset::latin1};
constexpr KeySettings kLatin9{.charset = Charset::latin9};
constexpr KeySettings kRxvt{.rxvt_function_keys = true};

// Bytes that come in bursts, with a pause longer than kSequenceWaitMs after
// each.
std::vector<KeyWord> keys_of_bursts(const std::vector<std::string>& bursts,
                                    const KeySettings& settings) {
  std::string bytes;
  std::vector<std::size_t> pauses;
  for (const std::string& burst : bursts) pauses.push_back(bytes.append(burst).size());
  std::size_t at = 0;
  std::size_t next_pause = 0;
  TerminalBytes source([&](int) {
    if (next_pause < pauses.size() && at == pauses[next_pause]) {
      ++next_pause;
      return -1;
    }
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1;
  });
  std::vector<KeyWord> keys;
  while (next_pause < pauses.size()) {
    if (auto key = decode_key(source, 0, settings)) keys.push_back(*key);
  }
  return keys;
}

struct BurstCase {
  std::vector<std::string> bursts;
  std::vector<KeyWord> keys;
  KeySettings settings = {};
};

class TerminalBursts : public ::testing::TestWithParam<BurstCase> {};

void PrintTo(const BurstCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.bursts);
  if (c.settings.charset != Charset::utf8)
    *out << " " << ::testing::PrintToString(c.settings.charset);
}

TEST_P(TerminalBursts, ASequenceBrokenOffEndsAtThePause) {
  EXPECT_EQ(keys_of_bursts(GetParam().bursts, GetParam().settings), GetParam().keys)
      << "bursts " << ::testing::PrintToString(GetParam().bursts);
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, TerminalBursts,
    ::testing::Values(
        BurstCase{{"\x1b]0;no end", "a"}, {0x1E61}}, BurstCase{{"\x1bPq#0;2", "a"}, {0x1E61}},
        BurstCase{{"\x1b]0;no end\x1b", "a"}, {0x1E61}}, BurstCase{{"\x1b[M ", "a"}, {0x1E61}},
        BurstCase{{"\x1b[1;5", "a"}, {0x1E61}}, BurstCase{{"\x1b]", "a"}, {0x1B00, 0x1E61}},
        BurstCase{{"\x1b", "a"}, {0x011B, 0x1E61}},
        // A character broken off by the pause
        BurstCase{{"\xc3", "a"}, {0x1E61}}, BurstCase{{"\xc4", "a"}, {0x008E, 0x1E61}, kAscii},
        BurstCase{{"\xe9\xbd", "a"}, {0x0082, 0x00AB, 0x1E61}, kAscii}));

// The cursor keys and F1 to F4 as the terminal sends them in its
// application modes (keypad transmit, application cursor keys): SS3 and the
// letter, the modifier its first parameter.
INSTANTIATE_TEST_SUITE_P(ApplicationForms, TerminalKeys,
                         ::testing::Values(KeyCase{"\x1bOA", {0x4800}}, KeyCase{"\x1bOB", {0x5000}},
                                           KeyCase{"\x1bOC", {0x4D00}}, KeyCase{"\x1bOD", {0x4B00}},
                                           KeyCase{"\x1bOH", {0x4700}}, KeyCase{"\x1bOF", {0x4F00}},
                                           KeyCase{"\x1bO5C", {0x7400}},
                                           KeyCase{"\x1bO5F", {0x7500}},
                                           KeyCase{"\x1bO3A", {0x9800}},
                                           KeyCase{"\x1bOQ", {0x3C00}},
                                           KeyCase{"\x1bO2R", {0x5600}}));

// The application keypad: the digits with NumLock on (Shift gives the cursor
// key on them, Ctrl its Ctrl form, Alt nothing), the grey keys and Enter.
INSTANTIATE_TEST_SUITE_P(
    Keypad, TerminalKeys,
    ::testing::Values(
        KeyCase{"\x1bOp", {0x5230}}, KeyCase{"\x1bOq", {0x4F31}}, KeyCase{"\x1bOr", {0x5032}},
        KeyCase{"\x1bOs", {0x5133}}, KeyCase{"\x1bOt", {0x4B34}}, KeyCase{"\x1bOu", {0x4C35}},
        KeyCase{"\x1bOv", {0x4D36}}, KeyCase{"\x1bOw", {0x4737}}, KeyCase{"\x1bOx", {0x4838}},
        KeyCase{"\x1bOy", {0x4939}}, KeyCase{"\x1bOn", {0x532E}}, KeyCase{"\x1bOl", {0x532C}},
        KeyCase{"\x1bOM", {0x1C0D}}, KeyCase{"\x1bOk", {0x4E2B}}, KeyCase{"\x1bOm", {0x4A2D}},
        KeyCase{"\x1bOj", {0x372A}}, KeyCase{"\x1bOo", {0x352F}}, KeyCase{"\x1bOX", {0x0D3D}},
        KeyCase{"\x1bO2x", {0x4800}}, KeyCase{"\x1bO2p", {0x5200}}, KeyCase{"\x1bO5w", {0x7700}},
        KeyCase{"\x1bO5n", {0x9300}}, KeyCase{"\x1bO3t", {}}, KeyCase{"\x1bO5M", {0x1C0A}},
        KeyCase{"\x1bO3M", {0xA600}}, KeyCase{"\x1bO2M", {0x1C0D}}, KeyCase{"\x1bO5k", {0x9000}},
        KeyCase{"\x1bO3o", {0xA400}}, KeyCase{"\x1bO5X", {}},
        // The CSI form, CSI 1 ; m and the letter
        KeyCase{"\x1b[1;2p", {0x5200}}, KeyCase{"\x1b[1;5M", {0x1C0A}},
        KeyCase{"\x1b[1;3j", {0x3700}}, KeyCase{"\x1b[1;1y", {0x4939}},
        // Shorter CSI forms with these letters are reports, no key
        KeyCase{"\x1b[0na", {0x1E61}}, KeyCase{"\x1b[pa", {0x1E61}},
        KeyCase{"\x1b[2;5Ma", {0x1E61}}));

// rxvt's Shift-F-keys, read so only with its numbering.
INSTANTIATE_TEST_SUITE_P(
    RxvtFunctionKeys, TerminalKeys,
    ::testing::Values(KeyCase{"\x1b[23~", {0x5400}, kRxvt}, KeyCase{"\x1b[24~", {0x5500}, kRxvt},
                      KeyCase{"\x1b[25~", {0x5600}, kRxvt}, KeyCase{"\x1b[26~", {0x5700}, kRxvt},
                      KeyCase{"\x1b[28~", {0x5800}, kRxvt}, KeyCase{"\x1b[29~", {0x5900}, kRxvt},
                      KeyCase{"\x1b[31~", {0x5A00}, kRxvt}, KeyCase{"\x1b[32~", {0x5B00}, kRxvt},
                      KeyCase{"\x1b[33~", {0x5C00}, kRxvt}, KeyCase{"\x1b[34~", {0x5D00}, kRxvt},
                      KeyCase{"\x1b[23$", {0x8700}, kRxvt}, KeyCase{"\x1b[24$", {0x8800}, kRxvt},
                      KeyCase{"\x1b[11~", {0x3B00}, kRxvt}, KeyCase{"\x1b[21~", {0x4400}, kRxvt},
                      // With Ctrl (rxvt's Ctrl-Shift-F3), the Ctrl form; 23 @ is Ctrl-Shift-F11
                      KeyCase{"\x1b[25^", {0x6000}, kRxvt}, KeyCase{"\x1b[23@", {0x8900}, kRxvt},
                      KeyCase{"\x1b[27~a", {0x1E61}, kRxvt}, KeyCase{"\x1b[35~a", {0x1E61}, kRxvt},
                      // Without the numbering: F11 and F12, the others no key
                      KeyCase{"\x1b[23~", {0x8500}}, KeyCase{"\x1b[24~", {0x8600}},
                      KeyCase{"\x1b[25~a", {0x1E61}}, KeyCase{"\x1b[34~a", {0x1E61}},
                      KeyCase{"\x1b[25^a", {0x1E61}}));

// A byte from 80h on is a character of Latin-1 or Latin-9 by itself; C1
// controls and characters that code page 437 lacks give no key.
INSTANTIATE_TEST_SUITE_P(
    Latin, TerminalKeys,
    ::testing::Values(
        KeyCase{"\xe9", {0x0082}, kLatin1}, KeyCase{"\xbd", {0x00AB}, kLatin1},
        KeyCase{"\xbc", {0x00AC}, kLatin1}, KeyCase{"\xa0", {0x00FF}, kLatin1},
        KeyCase{"\xc7\xfc", {0x0080, 0x0081}, kLatin1},
        KeyCase{"\xc3\xb1", {0x00F1}, kLatin1},  // A tilde (none), then the plus-minus sign
        KeyCase{"\x80\x9f\xa4\xb6"
                "a",
                {0x1E61},
                kLatin1},  // C1 controls, currency sign, pilcrow
        KeyCase{"\xe9", {0x0082}, kLatin9}, KeyCase{"\xac", {0x00AA}, kLatin9},
        KeyCase{"\xa4\xbc\xbd\xbe"
                "a",
                {0x1E61},
                kLatin9},  // euro sign, OE, oe, Y diaeresis
        KeyCase{"\x1b\xe9", {0x011B, 0x0082}, kLatin1}));

// Under the C locale a byte from 80h on starts a UTF-8 character where the
// bytes form one; otherwise it is Latin-1, and the bytes behind it are read
// again.
INSTANTIATE_TEST_SUITE_P(
    UnknownSet, TerminalKeys,
    ::testing::Values(
        KeyCase{"\xc3\xa9", {0x0082}, kAscii}, KeyCase{"\xe2\x96\x91", {0x00B0}, kAscii},
        KeyCase{"\xe9", {0x0082}, kAscii},  // a lone lead byte
        KeyCase{"\xbd", {0x00AB}, kAscii},  // no lead byte at all
        KeyCase{"\xe9"
                "a",
                {0x0082, 0x1E61},
                kAscii},                                         // a lead broken by ASCII
        KeyCase{"\xe9\xbdx", {0x0082, 0x00AB, 0x2D78}, kAscii},  // ... after a continuation
        KeyCase{"\xe9\x1b[D", {0x0082, 0x4B00}, kAscii},         // ... by a key sequence
        KeyCase{"\xe0\x80", {0x0085}, kAscii},                   // an overlong form
        KeyCase{"\xed\xa0\x80", {0x00A1, 0x00FF}, kAscii},       // a surrogate
        KeyCase{"\xf0\x9f\x98\xbd", {}, kAscii},                 // beyond the basic plane, whole
        KeyCase{"\xe2\x82\xac\x85", {}, kAscii},                 // the euro sign, a C1 control
        KeyCase{"\x1b\xc3\xa9", {0x011B, 0x0082}, kAscii}));

INSTANTIATE_TEST_SUITE_P(Utf8, TerminalKeys,
                         ::testing::Values(KeyCase{"\xc3\xa9", {0x0082}},      // e acute
                                           KeyCase{"\xe2\x96\x91", {0x00B0}},  // light shade
                                           KeyCase{"\xce\xb1", {0x00E0}},      // alpha
                                           KeyCase{"\xc2\xa0", {0x00FF}},
                                           KeyCase{"\xe9\xbdx", {0x2D78}},  // no Latin-1 here
                                           KeyCase{"\x1b\xc3\xa9", {0x011B, 0x0082}}));

}  // namespace
}  // namespace vornel::platform::terminal
