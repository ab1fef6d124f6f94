#pragma once

#include <string>
#include <string_view>

namespace vornel::platform::terminal {

// Every byte the program sends to the terminal that is not a character of
// the screen: ASCII control characters, and the escape sequences of the VT
// terminals and xterm, which the terminals in use all follow. The terminal
// is in raw mode, so each goes out exactly as it stands here.

// ---- Control characters ----

// BEL: the terminal's bell.
inline constexpr char kBell = '\a';
// BS: one column left; nothing is erased.
inline constexpr char kBackspace = '\b';
// LF: one row down, in the same column; on the bottom row the terminal
// scrolls up instead, its top row going into the scrollback.
inline constexpr char kLineFeed = '\n';
// CR: to the first column of the row.
inline constexpr char kCarriageReturn = '\r';

// ---- Sequences without parameters ----

// The control sequence introducer, which the sequences below and those built
// with parameters start with.
inline constexpr std::string_view kCsi = "\x1b[";

// Esc M, reverse index: one row up; on the top row the terminal scrolls down
// instead.
inline constexpr std::string_view kReverseIndex = "\x1bM";
// CSI K: erases from the cursor to the right edge of the row; the erased
// cells take the pen's background.
inline constexpr std::string_view kEraseToEndOfLine = "\x1b[K";
// CSI J: erases from the cursor to the end of the screen (the rest of its
// row and every row below); the erased cells take the pen's background.
inline constexpr std::string_view kEraseToEndOfScreen = "\x1b[J";
// CSI ? 25 h and CSI ? 25 l: the cursor shown, hidden.
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
// CSI 6 n: asks where the cursor is. The terminal answers CSI row ; column R,
// both counted from 1, among the bytes typed.
inline constexpr std::string_view kCursorPositionRequest = "\x1b[6n";

// ---- Cursor moves ----
//
// CSI n A, B, C and D: n rows up, n rows down, n columns right, n columns
// left, stopping at the edge. CSI n G: to column n of the row, counted from
// 1. The number is left out where it is 1, which it then stands for.

inline std::string csi_with_count(int n, char final_byte) {
  std::string s(kCsi);
  if (n != 1) s += std::to_string(n);
  s += final_byte;
  return s;
}

inline std::string cursor_up(int rows) {
  return csi_with_count(rows, 'A');
}
inline std::string cursor_down(int rows) {
  return csi_with_count(rows, 'B');
}
inline std::string cursor_right(int columns) {
  return csi_with_count(columns, 'C');
}
inline std::string cursor_left(int columns) {
  return csi_with_count(columns, 'D');
}
inline std::string cursor_to_column(int column) {
  return csi_with_count(column, 'G');
}

// CSI n X: erases n cells from the cursor on, which take the pen's
// background; the cursor stays. A terminal that wraps its rows anew when its
// window narrows counts erased cells as no text, where it counts written
// blanks as text.
inline std::string erase_characters(int count) {
  return csi_with_count(count, 'X');
}

// ---- Cursor shape ----

// CSI n SP q (DECSCUSR): the cursor's shape, 0 the terminal's own, 1 a
// blinking block, 3 a blinking underline. The number always stands.
inline std::string cursor_shape(int style) {
  return std::string(kCsi) + std::to_string(style) + " q";
}

// ---- Cursor colour ----
//
// OSC 12 ; #rrggbb ST: the cursor drawn in that colour; OSC 112 ST: in the
// terminal's own colour again. An operating system command starts with
// Esc ] and ends with the string terminator Esc \ (a BEL would end it as
// well, but that byte is the bell everywhere else).

inline constexpr std::string_view kOsc = "\x1b]";
inline constexpr std::string_view kStringTerminator = "\x1b\\";
inline constexpr std::string_view kCursorColourReset = "\x1b]112\x1b\\";

// The RGB values of the PC palette's 16 colours, as a VGA shows them.
inline constexpr std::string_view kPaletteRgb[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The cursor in colour 0 to 15 of the PC palette.
inline std::string cursor_colour(int colour) {
  return std::string(kOsc) + "12;" + std::string(kPaletteRgb[colour]) +
         std::string(kStringTerminator);
}

// ---- Colours and blinking ----
//
// CSI p ; p ; ... m (SGR): sets the pen, the look that characters written
// and cells erased from then on take, one parameter after the other.

inline std::string sgr(std::string_view parameters) {
  return std::string(kCsi) + std::string(parameters) + "m";
}

// The parameters: all off (the terminal's default colours, no blinking),
// blinking on and off.
inline constexpr int kSgrAllOff = 0;
inline constexpr int kSgrBlink = 5;
inline constexpr int kSgrSteady = 25;

// SGR 0 and SGR 49, the terminal's default background, sent alone.
inline constexpr std::string_view kSgrReset = "\x1b[0m";
inline constexpr std::string_view kSgrDefaultBackground = "\x1b[49m";

// The SGR colours run black, red, green, yellow, blue, magenta, cyan,
// white: the PC palette's low three bits (blue, green, red) in the other
// order.
inline constexpr int kSgrColourOfPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The parameter of a foreground colour of the PC palette, 0 to 15, or -1 for
// the terminal's default: 30 to 37 for the dark ones, 90 to 97 for the
// bright ones (bit 3), 39 for the default.
constexpr int sgr_foreground(int colour) {
  if (colour < 0) return 39;
  return colour < 8 ? 30 + kSgrColourOfPalette[colour] : 90 + kSgrColourOfPalette[colour - 8];
}

// The parameter of a background colour of the PC palette, 0 to 7, or -1 for
// the terminal's default: 40 to 47, or 49 for the default.
constexpr int sgr_background(int colour) {
  return colour < 0 ? 49 : 40 + kSgrColourOfPalette[colour];
}

}  // namespace vornel::platform::terminal
