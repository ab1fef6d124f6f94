#include "platform/terminal/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/pc/pc_keys.hpp"
#include "platform/terminal/cp437.hpp"

// The terminal's bytes and the PC key words that decode_key makes of them:
// scan code and character, in hex.
//
// Single bytes
//   20h to 7Eh        the key of the US layout that types it, with the byte:
//                     "a" 1E61h, "A" 1E41h, "1" 0231h, Space 3920h
//   01h to 1Ah        Ctrl with a letter: the letter key's scan code, with the
//                     byte (01h 1E01h), but for the four below
//   08h, 7Fh          Backspace 0E08h
//   09h               Tab 0F09h
//   0Ah               Ctrl-Enter 1C0Ah
//   0Dh               Enter 1C0Dh
//   00h               Ctrl-2 0300h
//   1Ch, 1Dh          Ctrl-\ 2B1Ch, Ctrl-] 1B1Dh
//   1Eh, 1Fh          Ctrl-6 071Eh, Ctrl-- 0C1Fh
//
// Esc, and the byte that follows it within kSequenceWaitMs
//   Esc alone         Esc 011Bh
//   Esc [             a CSI sequence, below; alone, Alt-[ 1A00h
//   Esc O             an SS3 sequence, below; alone, Alt-O 1800h
//   Esc ], P, _, ^, X a control string, below (OSC, DCS, APC, PM, SOS); alone,
//                     Alt-] 1B00h, Alt-P 1900h, Alt-_ 8200h, Alt-^ 7D00h,
//                     Alt-X 2D00h
//   Esc c             for a printable c, Alt with the key that types c: its
//                     scan code and 00h (Esc a and Esc A 1E00h); Alt-1 to
//                     Alt-= of the top row (shifted or not) 7800h to 8300h
//   Esc 08h, Esc 7Fh  Alt-Backspace 0E00h
//   Esc 09h           Alt-Tab A500h
//   Esc 0Dh           Alt-Enter 1C00h
//   Esc Space         Alt-Space 3920h
//   Esc, other byte   Esc 011Bh, and the byte read again as a key of its own
//                     (another Esc, a control byte, a byte from 80h)
//
// Sequences. Their parameters are numbers separated by ';'. The modifier
// parameter m is 1 plus the modifiers held: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta
// (taken as Alt); absent, 0 or 1, none. A key gives its Alt form when Alt is
// held, else its Ctrl form; Shift alone changes only the function keys.
//   CSI m A, B, C, D  Up, Down, Right, Left; with two parameters, as in
//                     CSI 1 ; m A, the second is m
//   CSI m H, CSI m F  Home, End, m as for the arrows
//   CSI m P, Q, R, S  F1 to F4, m as for the arrows
//   SS3 m A to D, H, F, P to S   the same, m the first parameter; without
//                     digits, SS3 takes exactly one byte (20h to 7Eh)
//   SS3 m p to y, n, l, M, k, m, j, o, X   the application keypad, below;
//                     m as for SS3 m A
//   CSI 1 ; m and p to y, n, l, M, k, m, j, o, X   the same
//   CSI Z, SS3 Z      Shift-Tab 0F00h, whatever the parameters
//   CSI n ; m ~       n: 1 or 7 Home, 2 Ins, 3 Del, 4 or 8 End, 5 PgUp,
//                     6 PgDn, 11 to 15 F1 to F5, 17 to 21 F6 to F10,
//                     23 and 24 F11 and F12; with rxvt's numbering (an
//                     option of the decoder) 23 to 26, 28, 29, 31 to 34 are
//                     Shift-F1 to Shift-F10 instead, so rxvt's F11 and F12
//                     read as Shift-F1 and Shift-F2
//   CSI n $           the key n with Shift (rxvt): one number, no ';'
//   CSI n ^           the key n with Ctrl (rxvt), numbered as for ~
//   CSI n @           the key n with Shift and Ctrl, which is its Ctrl form
//                     (rxvt); $ and @ always number 23 and 24 as F11 and F12
//   CSI a to d        Up, Down, Right, Left (rxvt's Shift-arrows)
//   SS3 a to d        Ctrl-Up, Ctrl-Down, Ctrl-Right, Ctrl-Left (rxvt)
//   CSI [ A to E      F1 to F5 (the Linux console)
//
//               plain  Ctrl   Alt                   plain   Shift   Ctrl    Alt
//   Up          4800h  8D00h  9800h     F1 to F10   3B00h   5400h   5E00h   6800h
//   Down        5000h  9100h  A000h                 to      to      to      to
//   Right       4D00h  7400h  9D00h                 4400h   5D00h   6700h   7100h
//   Left        4B00h  7300h  9B00h     F11         8500h   8700h   8900h   8B00h
//   Home        4700h  7700h  9700h     F12         8600h   8800h   8A00h   8C00h
//   End         4F00h  7500h  9F00h
//   Ins         5200h  9200h  A200h
//   Del         5300h  9300h  A300h
//   PgUp        4900h  8400h  9900h
//   PgDn        5100h  7600h  A100h
//
// The application keypad, as the PC's keypad with NumLock on (the read of
// the keyboard the program makes gives the keypad Enter and / the scan codes
// of Enter and the / key, 1Ch and 35h):
//               plain  Shift  Ctrl   Alt                 plain  Shift  Ctrl   Alt
//   p  0        5230h  5200h  9200h  -       M  Enter    1C0Dh  1C0Dh  1C0Ah  A600h
//   q  1        4F31h  4F00h  7500h  -       k  +        4E2Bh  4E2Bh  9000h  4E00h
//   r  2        5032h  5000h  9100h  -       m  -        4A2Dh  4A2Dh  8E00h  4A00h
//   s  3        5133h  5100h  7600h  -       j  *        372Ah  372Ah  9600h  3700h
//   t  4        4B34h  4B00h  7300h  -       o  /        352Fh  352Fh  9500h  A400h
//   u  5        4C35h  4C00h  8F00h  -       X  =        0D3Dh  0D3Dh  -      8300h
//   v  6        4D36h  4D00h  7400h  -
//   w  7        4737h  4700h  7700h  -       Shift with a digit gives the
//   x  8        4838h  4800h  8D00h  -       cursor key on it; Alt with a
//   y  9        4939h  4900h  8400h  -       digit no key (the PC makes a
//   n  .        532Eh  5300h  9300h  -       character code of Alt and
//   l  ,        532Ch  5300h  9300h  -       keypad digits); the PC has no
//                                            keypad =: it is the = key
//
// No key comes of these, and none of their bytes is read as a key:
//   - a sequence with a byte from 20h to 2Fh or one of : < = > ? among its
//     parameters: a private marker, a sub-parameter or an intermediate byte
//     (terminal reports such as CSI ? 1 ; 2 c or CSI 1 ; 2 $ y), but for the
//     $ of rxvt's Shift form;
//   - a final byte or number not in the table (CSI E, CSI 25 ~, CSI 99 ~, the
//     bracketed paste marks CSI 200 ~ and CSI 201 ~, the focus reports CSI I
//     and CSI O);
//   - mouse reports: CSI M and exactly three bytes, whatever they are (X10);
//     CSI < b ; x ; y M or m (SGR); CSI b ; x ; y M (urxvt);
//   - a control string: Esc ], P, _, ^ or X and every byte after it up to
//     BEL or ST (Esc \); an Esc followed by any other byte ends the string
//     too, and the two are read as the start of a key;
//   - a sequence or control string broken off: nothing more within
//     kSequenceWaitMs, and what came is dropped; in a sequence, a control
//     byte, DEL or a byte from 80h ends it and is read again as a key; after
//     CSI [ any byte but A to E is dropped too.
//
// Characters from 80h on, read in the character set of the settings. A
// character of the upper half of code page 437 gives its byte with scan code
// 00h (U+00E9 0082h, U+2591 00B0h); any other character gives no key.
//   UTF-8             C2h to DFh and one byte, E0h to EFh and two, F0h to F4h
//                     and three (no overlong form, no surrogate). A byte that
//                     starts no character gives no key by itself; a character
//                     broken off gives none either, the bytes behind its lead
//                     being read again.
//   Latin-1, Latin-9  each byte is a character (80h to 9Fh: C1 controls, no
//                     key); E9h 0082h, BDh 00ABh in Latin-1, none in Latin-9.
//   not known (the C locale)   UTF-8 where the bytes form a character, within
//                     kSequenceWaitMs for each; otherwise the first byte alone
//                     is Latin-1, and the bytes behind it are read again.

namespace vornel::platform::terminal {

namespace {

// The modifiers held, as the xterm parameter (1 + bits) gives them.
pc::Modifiers modifiers_of(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// rxvt's numbers of Shift-F1 to Shift-F10; the first two are also its F11
// and F12.
constexpr int kRxvtShiftedFunctionKeys[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

// The keys of the `~` sequences by their number; with rxvt's numbering, 23
// to 34 are the Shift-F-keys.
std::optional<KeyWord> numbered_key(int number, pc::Modifiers held, bool rxvt_numbers) {
  if (rxvt_numbers) {
    const auto* found =
        std::find(std::begin(kRxvtShiftedFunctionKeys), std::end(kRxvtShiftedFunctionKeys), number);
    if (found != std::end(kRxvtShiftedFunctionKeys)) {
      held.shift = true;
      return pc::function_key(static_cast<int>(found - std::begin(kRxvtShiftedFunctionKeys)) + 1,
                              held);
    }
  }
  switch (number) {
    case 1:
    case 7:
      return pc::cursor_key(pc::CursorKey::home, held);
    case 2:
      return pc::cursor_key(pc::CursorKey::ins, held);
    case 3:
      return pc::cursor_key(pc::CursorKey::del, held);
    case 4:
    case 8:
      return pc::cursor_key(pc::CursorKey::end, held);
    case 5:
      return pc::cursor_key(pc::CursorKey::page_up, held);
    case 6:
      return pc::cursor_key(pc::CursorKey::page_down, held);
    default:
      break;
  }
  if (number >= 11 && number <= 15) return pc::function_key(number - 10, held);
  if (number >= 17 && number <= 21) return pc::function_key(number - 11, held);
  if (number == 23 || number == 24) return pc::function_key(number - 12, held);
  return std::nullopt;
}

// The keys that a CSI or SS3 sequence names with its final letter.
std::optional<KeyWord> lettered_key(char final_byte, pc::Modifiers held) {
  switch (final_byte) {
    case 'A':
      return pc::cursor_key(pc::CursorKey::up, held);
    case 'B':
      return pc::cursor_key(pc::CursorKey::down, held);
    case 'C':
      return pc::cursor_key(pc::CursorKey::right, held);
    case 'D':
      return pc::cursor_key(pc::CursorKey::left, held);
    case 'H':
      return pc::cursor_key(pc::CursorKey::home, held);
    case 'F':
      return pc::cursor_key(pc::CursorKey::end, held);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return pc::function_key(final_byte - 'P' + 1, held);
    case 'Z':
      return pc::key_word(0x0F, 0x00);  // Shift-Tab
    default:
      return std::nullopt;
  }
}

// The keys of the application keypad by the final letter of their sequence
// (the table at the top). The decimal key types a comma where the terminal
// sends l; Ctrl and Alt give the enhanced keyboard's forms.
struct KeypadKey {
  char final_byte;
  KeyWord plain;
  KeyWord shifted;
  std::optional<KeyWord> ctrl;
  std::optional<KeyWord> alt;
};

constexpr KeypadKey kKeypad[] = {
    {'p', 0x5230, 0x5200, 0x9200, {}},      // 0, Ins
    {'q', 0x4F31, 0x4F00, 0x7500, {}},      // 1, End
    {'r', 0x5032, 0x5000, 0x9100, {}},      // 2, Down
    {'s', 0x5133, 0x5100, 0x7600, {}},      // 3, PgDn
    {'t', 0x4B34, 0x4B00, 0x7300, {}},      // 4, Left
    {'u', 0x4C35, 0x4C00, 0x8F00, {}},      // 5
    {'v', 0x4D36, 0x4D00, 0x7400, {}},      // 6, Right
    {'w', 0x4737, 0x4700, 0x7700, {}},      // 7, Home
    {'x', 0x4838, 0x4800, 0x8D00, {}},      // 8, Up
    {'y', 0x4939, 0x4900, 0x8400, {}},      // 9, PgUp
    {'n', 0x532E, 0x5300, 0x9300, {}},      // ., Del
    {'l', 0x532C, 0x5300, 0x9300, {}},      // , (the same key)
    {'M', 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},  // Enter
    {'k', 0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // +
    {'m', 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // -
    {'j', 0x372A, 0x372A, 0x9600, 0x3700},  // *
    {'o', 0x352F, 0x352F, 0x9500, 0xA400},  // /
    {'X', 0x0D3D, 0x0D3D, {}, 0x8300},      // =
};

std::optional<KeyWord> keypad_key(char final_byte, pc::Modifiers held) {
  for (const KeypadKey& key : kKeypad) {
    if (key.final_byte != final_byte) continue;
    if (held.alt) return key.alt;
    if (held.ctrl) return key.ctrl;
    return held.shift ? key.shifted : key.plain;
  }
  return std::nullopt;
}

// The arrows of rxvt with Shift (CSI) or Ctrl (SS3): a to d.
std::optional<KeyWord> rxvt_arrow(char final_byte, pc::Modifiers held) {
  if (final_byte < 'a' || final_byte > 'd') return std::nullopt;
  return lettered_key(static_cast<char>(final_byte - 'a' + 'A'), held);
}

// The parameters of a sequence, numbers separated by ';'.
struct Sequence {
  std::vector<int> parameters;
  char final_byte = 0;
  bool private_form = false;  // markers, sub-parameters or intermediates: no key
};

int parameter(const Sequence& s, std::size_t i, int absent) {
  return i < s.parameters.size() ? s.parameters[i] : absent;
}

// Reads the parameters and final byte of a sequence whose first byte after
// the introducer is `b`; none when it breaks off.
std::optional<Sequence> read_sequence(TerminalBytes& bytes, int b) {
  Sequence s;
  s.parameters.push_back(0);
  for (;; b = bytes.next(kSequenceWaitMs)) {
    if (b < 0) return std::nullopt;
    if (b >= '0' && b <= '9') {
      int& value = s.parameters.back();
      value = std::min(value * 10 + (b - '0'), 9999);
    } else if (b == ';') {
      s.parameters.push_back(0);
    } else if (b == '$' && !s.private_form && s.parameters.size() == 1) {
      // rxvt ends its shifted keys with $, elsewhere an intermediate byte.
      s.final_byte = '$';
      return s;
    } else if (b >= 0x20 && b <= 0x3F) {
      s.private_form = true;
    } else if (b >= 0x40 && b <= 0x7E) {
      s.final_byte = static_cast<char>(b);
      return s;
    } else {
      // Not part of a sequence: it is read again as a key of its own.
      bytes.put_back(static_cast<std::uint8_t>(b));
      return std::nullopt;
    }
  }
}

std::optional<KeyWord> csi_key(TerminalBytes& bytes, const KeySettings& settings) {
  const int first = bytes.next(kSequenceWaitMs);
  if (first < 0) return pc::alt_key('[');
  if (first == '[') {
    // The Linux console's F1 to F5: CSI [ A to E.
    const int letter = bytes.next(kSequenceWaitMs);
    if (letter < 'A' || letter > 'E') return std::nullopt;
    return pc::function_key(letter - 'A' + 1, {});
  }
  if (first == 'M') {
    // An X10 mouse report: the button, the column and the row, a byte each.
    for (int i = 0; i < 3 && bytes.next(kSequenceWaitMs) >= 0; ++i) {
    }
    return std::nullopt;
  }
  const std::optional<Sequence> s = read_sequence(bytes, first);
  if (!s || s->private_form) return std::nullopt;
  const int number = parameter(*s, 0, 0);
  const bool rxvt = settings.rxvt_function_keys;
  switch (s->final_byte) {
    case '~':
      return numbered_key(number, modifiers_of(parameter(*s, 1, 1)), rxvt);
    case '^':
      return numbered_key(number, {.ctrl = true}, rxvt);
    case '$':
      return numbered_key(number, {.shift = true}, false);
    case '@':
      return numbered_key(number, {.shift = true, .ctrl = true}, false);
    default:
      break;
  }
  if (auto key = rxvt_arrow(s->final_byte, {.shift = true})) return key;
  // The keypad only as CSI 1 ; m and its letter: shorter forms with those
  // letters are reports of the terminal (CSI 0 n).
  if (s->parameters.size() == 2 && number == 1) {
    if (auto key = keypad_key(s->final_byte, modifiers_of(parameter(*s, 1, 1)))) return key;
  }
  // CSI 1 ; m A, or the older CSI m A.
  const int modifier = s->parameters.size() > 1 ? parameter(*s, 1, 1) : parameter(*s, 0, 1);
  return lettered_key(s->final_byte, modifiers_of(modifier));
}

std::optional<KeyWord> ss3_key(TerminalBytes& bytes) {
  const int first = bytes.next(kSequenceWaitMs);
  if (first < 0) return pc::alt_key('O');
  // SS3 takes one byte; only xterm's older modified keys put a number first.
  const bool numbered = (first >= '0' && first <= '9') || first == ';';
  if (!numbered && first >= 0x20 && first <= 0x3F) return std::nullopt;
  const std::optional<Sequence> s = read_sequence(bytes, first);
  if (!s || s->private_form) return std::nullopt;
  if (auto key = rxvt_arrow(s->final_byte, {.ctrl = true})) return key;
  const pc::Modifiers held = modifiers_of(parameter(*s, 0, 1));
  if (auto key = keypad_key(s->final_byte, held)) return key;
  return lettered_key(s->final_byte, held);
}

// The bytes after Esc that open a control string: OSC, DCS, APC, PM, SOS.
bool opens_control_string(int b) {
  return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}

// Passes over the rest of a control string, up to BEL or ST (Esc \). An Esc
// followed by another byte cuts the string short: that byte is given, to be
// read as the one after an Esc; otherwise -1.
int skip_control_string(TerminalBytes& bytes) {
  for (;;) {
    const int b = bytes.next(kSequenceWaitMs);
    if (b < 0 || b == 0x07) return -1;
    if (b == 0x1B) {
      const int after = bytes.next(kSequenceWaitMs);
      return after == '\\' ? -1 : after;
    }
  }
}

std::optional<KeyWord> escape_key(TerminalBytes& bytes, const KeySettings& settings) {
  int next = bytes.next(kSequenceWaitMs);
  if (next < 0) return pc::kEscKey;
  while (opens_control_string(next)) {
    const int first = bytes.next(kSequenceWaitMs);
    if (first < 0) return pc::alt_key(static_cast<std::uint8_t>(next));
    bytes.put_back(static_cast<std::uint8_t>(first));
    next = skip_control_string(bytes);
    if (next < 0) return std::nullopt;
  }
  if (next == '[') return csi_key(bytes, settings);
  if (next == 'O') return ss3_key(bytes);
  if (auto key = pc::alt_key(static_cast<std::uint8_t>(next))) return key;
  // Esc, then a key of its own (another Esc, or a control character).
  bytes.put_back(static_cast<std::uint8_t>(next));
  return pc::kEscKey;
}

// The character of a UTF-8 sequence from its lead byte on, or none when the
// bytes do not form one (a stray byte, an overlong form, a surrogate, a
// character broken off): then the bytes read after the lead are put back,
// to be read again.
std::optional<char32_t> read_utf8(TerminalBytes& bytes, std::uint8_t lead) {
  const int more = lead >= 0xC2 && lead <= 0xDF   ? 1
                   : lead >= 0xE0 && lead <= 0xEF ? 2
                   : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                  : 0;
  if (more == 0) return std::nullopt;
  // The second byte's range keeps out the forms that are no character.
  const int low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const int high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t code = lead & (0x7F >> (more + 1));
  std::array<std::uint8_t, 3> taken{};
  for (int i = 0; i < more; ++i) {
    const int b = bytes.next(kSequenceWaitMs);
    if (b < (i == 0 ? low : 0x80) || b > (i == 0 ? high : 0xBF)) {
      if (b >= 0) bytes.put_back(static_cast<std::uint8_t>(b));
      while (i > 0) bytes.put_back(taken[--i]);
      return std::nullopt;
    }
    taken[i] = static_cast<std::uint8_t>(b);
    code = code << 6 | (b & 0x3F);
  }
  return code;
}

// A character as typed on the keypad with Alt: its code-page 437 byte from
// 80h on, scan code 00h; none for a character outside that half.
std::optional<KeyWord> character_key(char32_t character) {
  const std::optional<std::uint8_t> ch = cp437_upper_code(character);
  if (!ch) return std::nullopt;
  return pc::key_word(0x00, *ch);
}

// The character whose first byte is `lead`, from 80h on, in the terminal's
// set.
std::optional<KeyWord> high_character_key(TerminalBytes& bytes, std::uint8_t lead,
                                          Charset charset) {
  switch (charset) {
    case Charset::latin1:
    case Charset::latin9:
      return character_key(latin_character(lead, charset));
    case Charset::ascii:
      // Which set the terminal sends is not known: UTF-8 where the bytes
      // form it, the byte alone as Latin-1 where they do not.
      return character_key(read_utf8(bytes, lead).value_or(latin_character(lead, charset)));
    case Charset::utf8:
      break;
  }
  // UTF-8: bytes that form no character give no key.
  const std::optional<char32_t> character = read_utf8(bytes, lead);
  if (!character) return std::nullopt;
  return character_key(*character);
}

}  // namespace

int TerminalBytes::next(int timeout_ms) {
  if (!held_.empty()) {
    const std::uint8_t b = held_.back();
    held_.pop_back();
    return b;
  }
  return read_(timeout_ms);
}

std::optional<KeyWord> decode_key(TerminalBytes& bytes, int timeout_ms,
                                  const KeySettings& settings) {
  const int b = bytes.next(timeout_ms);
  if (b < 0) return std::nullopt;
  if (b == 0x1B) return escape_key(bytes, settings);
  if (b >= 0x80) return high_character_key(bytes, static_cast<std::uint8_t>(b), settings.charset);
  return pc::ascii_key(static_cast<std::uint8_t>(b));
}

}  // namespace vornel::platform::terminal
