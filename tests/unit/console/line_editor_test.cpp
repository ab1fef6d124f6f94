/*
 * Drives the line editor with scripted keys or redirected bytes and checks the returned line, the
 * bells, the screen and the cursor. Editor::keys() only queues a script; read() then runs the
 * editor over it until Enter, a break or the end of input. Keys typed by hand are handled one at a
 * time, while keys typed ahead are gathered into batches, and that difference decides how the
 * 255-character limit bites. Tests that need intermediate states hook the keyboard's on_read(),
 * which runs before the key is handed over and so sees the effect of the keys before it.
 * Redirection, machine and video mode are set before start().
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/sim_program.hpp"

namespace vornel::console {

using base::Ending;
using base::ErrorKind;
using base::RuntimeError;
using base::Text;
namespace err = base::err;

namespace {

using platform::KeyWord;
using Typing = platform::sim::SimKeyboard::Typing;

// In these words the low byte is the character and the high byte the scan code. Keys without a
// character have a low byte of 0, and Ctrl-Break is 0 altogether.
constexpr KeyWord kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08;
constexpr KeyWord kLeft = 0x4B00, kRight = 0x4D00, kHome = 0x4700, kEnd = 0x4F00;
constexpr KeyWord kIns = 0x5200, kDel = 0x5300, kUp = 0x4800, kF1 = 0x3B00;
constexpr KeyWord kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kCtrlEnd = 0x7500;
constexpr KeyWord kCtrlUp = 0x8D00, kAltA = 0x1E00, kAltEsc = 0x0100, kCtrlBreak = 0x0000;
constexpr KeyWord kF12 = 0x8600, kAltF12 = 0x8C00, kCtrl2 = 0x0300;

// A key script: texts typed a character at a time, and single keys.
using Step = std::variant<std::string, KeyWord>;
using Script = std::vector<Step>;

// The editor of a fresh program over the sim platform, started with the
// cursor at a zero-based row and column.
struct Editor {
  explicit Editor(std::uint8_t columns = 80) : sim(columns) {}

  // Row and column count from 0 here, unlike screen().row(), so the last text row is 23 and the
  // status row 24.
  void start(int row = 0, int column = 0) {
    sim.sim.video.set_cursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
    screen().read_screen_state();
    screen().test_console();
  }
  // The typing mode is set before anything is queued, so one call has one mode; a test can still
  // mix modes through several calls.
  void keys(const Script& script, Typing typing = Typing::by_hand) {
    keyboard().set_typing(typing);
    for (const Step& step : script) {
      if (const auto* text = std::get_if<std::string>(&step)) {
        keyboard().type(*text);
      } else {
        keyboard().press(std::get<KeyWord>(step));
      }
    }
  }
  Text read() { return sim.program.editor.read_line(); }
  // The error that ends the call.
  std::optional<RuntimeError> failure() {
    // The line is discarded: a test that gets nullopt here learns only that no error ended the
    // call.
    try {
      read();
    } catch (const RuntimeError& e) {
      return e;
    }
    return std::nullopt;
  }

  Screen& screen() { return sim.program.screen; }
  platform::sim::SimKeyboard& keyboard() { return sim.sim.keyboard; }
  platform::sim::SimVideo& video() { return sim.sim.video; }
  platform::sim::SimDos& dos() { return sim.sim.dos; }
  std::string row(int r) const { return sim.sim.video.row_text(r); }
  // Widened to int so that a failed comparison prints numbers and not characters.
  std::pair<int, int> cursor() { return {video().cursor().row, video().cursor().column}; }
  int bells() const { return sim.sim.video.bells(); }

  testing::SimProgram sim;
};

// ---------------------------------------------------------------------------
// Editing functions: the same line whether the keys are typed by hand or
// typed ahead (then they go in as batches).

struct EditCase {
  // Becomes part of the test's name, so it must be unique in its list and made of letters and
  // digits.
  const char* name;
  Script keys;
  std::string line;
  // Zero by default, so a case that leaves it out still asserts that no bell rang.
  int bells = 0;
};

class Editing : public ::testing::TestWithParam<EditCase> {};

void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.name;
}

TEST_P(Editing, GivesTheLine) {
  // Each typing mode gets a fresh Editor, so insert mode, bells and screen contents cannot carry
  // over from one run to the next.
  for (const Typing typing : {Typing::by_hand, Typing::ahead}) {
    Editor editor;
    editor.start();
    editor.keys(GetParam().keys, typing);
    // Enter is appended here, which is why the scripts in the cases do not end with it.
    editor.keys({kEnter}, typing);
    EXPECT_EQ(editor.read(), GetParam().line)
        << (typing == Typing::ahead ? "typed ahead" : "by hand");
    EXPECT_EQ(editor.bells(), GetParam().bells);
  }
}

// Insert mode survives Del and Backspace but not Left: "abc", Home, Ins, X gives "Xabc", Del
// "Xbc", Y "XYbc", Backspace "Xbc" and Z "XZbc". Outside insert mode a character overwrites. Tab
// fills up to the next multiple of 8, so from index 3 it adds five blanks. BellKeys counts one
// bell for each refused key: Up, the four control characters, Alt-A, Ctrl-2 and Alt-F12 make 8,
// while SilentKeys lists keys that are ignored without a bell. Long literals are split where a
// following letter would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Editing,
    ::testing::Values(
        EditCase{"EmptyLine", {}, ""}, EditCase{"OnlyBlanks", {"   "}, "   "},
        EditCase{"CtrlAStaysInTheLine",
                 {"a\x01"
                  "b"},
                 "a\x01"
                 "b"},
        EditCase{"ControlCharactersKept",
                 {"\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
                 "\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
        EditCase{"HighCharactersKeptButFDh", {"\x80\xfd\xfe\xff"}, "\x80\xfe\xff"},
        EditCase{"LeftEndsInsertMode", {"abc", kHome, kIns, "X", kLeft, "Y"}, "Yabc"},
        EditCase{"InsertLastsThroughDeletions",
                 {"abc", kHome, kIns, "X", kDel, "Y", kBackspace, "Z"},
                 "XZbc"},
        EditCase{"CtrlTLeavesInsertMode", {"abc", kHome, kIns, "\x14X"}, "Xabc"},
        EditCase{"LineFeedEndsInsertMode", {"abc", kHome, kIns, "\nX"}, "Xbc"},
        EditCase{"CtrlRToggles", {"abc\x0b\x12X\x12Y"}, "XYbc"},
        EditCase{"RightAtTheEndAddsABlank", {"ab", kRight, "c"}, "ab c"},
        EditCase{"RightOverACharacter", {"ab", kHome, kRight, "X"}, "aX"},
        EditCase{"CtrlBackslashIsRight",
                 {"ab\x1c"
                  "c"},
                 "ab c"},
        EditCase{"DelAtTheEndDoesNothing", {"ab", kDel}, "ab"},
        EditCase{"DelUnderTheCursor", {"abc", kLeft, kLeft, kDel}, "ac"},
        EditCase{"BackspaceAtTheStartDeletesTheFirst", {"hello", kHome, kBackspace}, "ello"},
        EditCase{"BackspaceOnAnEmptyLine", {kBackspace, "\x08"}, ""},
        EditCase{"BackspaceInTheMiddle", {"abc", kLeft, kBackspace}, "ac"},
        EditCase{"LeftAtTheStart",
                 {kLeft,
                  "\x1d"
                  "a"},
                 "a"},
        EditCase{"TabAtIndex3AddsFive", {"abc\t|"}, "abc     |"},
        EditCase{"TabAtIndex8AddsEight", {"abcdefgh\t|"}, "abcdefgh        |"},
        EditCase{"TabOverwrites", {"abcdefghij", kHome, "\t"}, "        ij"},
        EditCase{"EscErasesTheLine", {"abc", kLeft, kEsc, "x"}, "x"},
        EditCase{"CtrlUErasesTheLine", {"abc\x15x"}, "x"},
        EditCase{"CtrlKAndCtrlN", {"abc\x0bX\x0eY"}, "XbcY"},
        EditCase{"HomeAndEnd", {"abc", kHome, "X", kEnd, "Y"}, "XbcY"},
        EditCase{"WordLeft", {"one two  three", kCtrlLeft, kCtrlLeft, "X"}, "one Xwo  three"},
        EditCase{"CtrlBIsWordLeft", {"a.b\x02\x02X"}, "X.b"},
        EditCase{
            "WordRight", {"one two  three", kHome, kCtrlRight, kCtrlRight, "X"}, "one two  Xhree"},
        EditCase{"CtrlFIsWordRight", {"ab, cd\x0b\x06X"}, "ab, Xd"},
        EditCase{"WordRightToTheEnd", {"ab, ", kHome, kCtrlRight, "X"}, "ab, X"},
        EditCase{"CtrlEndErasesToTheEnd", {"abcdef", kLeft, kLeft, kLeft, kCtrlEnd}, "abc"},
        EditCase{"CtrlEErasesToTheEnd", {"abcdef\x1d\x05"}, "abcde"},
        EditCase{"BellKeys", {"a", kUp, "\x07\x0c\x1e\x1f", kAltA, kCtrl2, kAltF12}, "a", 8},
        EditCase{"SilentKeys", {"a", kF1, kF12, kCtrlUp, kAltEsc, "b"}, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The length limit, and batches that fit or are refused whole.

TEST(LineLimit, ByHandTheRestRingsOneBellEach) {
  Editor editor;
  editor.start();
  // Of the 300 characters 255 fit and 45 ring. Backspace then brings the line down to 254, which
  // makes room for the Z.
  editor.keys({std::string(300, 'a'), kBackspace, "Z", kEnter});
  EXPECT_EQ(editor.read(), std::string(254, 'a') + "Z");
  EXPECT_EQ(editor.bells(), 45);
}

// 300 bytes go in as batches of 16: fifteen (240 bytes) fit, the batches of
// bytes 241-256, 257-272 and 273-288 would pass 255 and are refused, and the
// last 12 bytes still fit.
TEST(LineLimit, ALongLineLosesWholeBatches) {
  std::string bytes;
  // Each group of 16 bytes has its own letter, A to S, so a wrong batch boundary shows up in the
  // comparison. The lost batches are P, Q and R.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>('A' + i / 16);
  const std::string kept = bytes.substr(0, 240) + bytes.substr(288);
  ASSERT_EQ(kept.size(), 252u);

  for (const bool redirected : {true, false}) {
    Editor editor;
    if (redirected) {
      // Redirected bytes must show the same batching as a paste, so both sources share one
      // expected line.
      editor.dos().redirect_input(bytes + "\r");
    } else {
      editor.keys({bytes, kEnter}, Typing::ahead);  // a paste
    }
    editor.start();
    EXPECT_EQ(editor.read(), kept) << (redirected ? "redirected" : "typed ahead");
    // One bell for each refused batch, not one for each of its 16 bytes.
    EXPECT_EQ(editor.bells(), 3);
  }
}

struct BatchCase {
  const char* name;
  Script keys;
  std::string line;
  int bells;
};

class Batches : public ::testing::TestWithParam<BatchCase> {};

void PrintTo(const BatchCase& c, std::ostream* out) {
  *out << c.name;
}

// A batch is judged by the length the line would reach. If that passes 255 none of it is applied
// and one bell rings; the keys behind it are still handled.
TEST_P(Batches, FitTheLimitOrAreRefusedWhole) {
  Editor editor;
  editor.start();
  editor.keys(GetParam().keys, Typing::ahead);
  editor.keys({kEnter}, Typing::ahead);
  EXPECT_EQ(editor.read(), GetParam().line);
  EXPECT_EQ(editor.bells(), GetParam().bells);
}

// One text leaves room for five more characters, the other for none.
const std::string a250(250, 'a');
const std::string a255(255, 'a');

// Five Lefts from 250 put the cursor at 245, so 16 overwriting characters would reach 261 and are
// refused, while 10 reach exactly 255. Overwriting inside a full line adds no length and passes;
// only the "c" at its end rings. Inserting counts from the line's length: 250 + 5 fits and 250 + 6
// does not. A tab at 250 would fill up to 256, and Right at the end adds a blank, so both can be
// refused for length.
INSTANTIATE_TEST_SUITE_P(
    Cases, Batches,
    ::testing::Values(BatchCase{"FullLine", {a255}, a255, 0},
                      BatchCase{"OverwritePastTheEnd",
                                {a250, kLeft, kLeft, kLeft, kLeft, kLeft, std::string(16, 'b')},
                                a250,
                                1},
                      BatchCase{"OverwriteUpToTheLimit",
                                {a250, kLeft, kLeft, kLeft, kLeft, kLeft, std::string(10, 'b')},
                                std::string(245, 'a') + std::string(10, 'b'),
                                0},
                      BatchCase{"OverwriteInsideAFullLine",
                                {a255, kHome, std::string(16, 'b'), kEnd, "c"},
                                std::string(16, 'b') + std::string(239, 'a'),
                                1},
                      BatchCase{"InsertPastTheLimit", {a250, kHome, kIns, "xxxxxx"}, a250, 1},
                      BatchCase{"InsertUpToTheLimit",
                                {a250, kHome, kIns, "xxxxx"},
                                std::string("xxxxx").append(a250),
                                0},
                      BatchCase{"TabPastTheLimit", {a250, "\t"}, a250, 1},
                      BatchCase{"RightPastTheLimit", {a255, kRight}, a255, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The keyboard service.

struct MachineCase {
  std::uint8_t model;
  std::uint8_t flags;
  // The expected result, not an input: the editor has to work it out from the model and the flags.
  bool enhanced;
};

class Keyboards : public ::testing::TestWithParam<MachineCase> {};

// A machine by its model byte and keyboard flags, as in "FCh/10h".
std::string machine_name(const MachineCase& c) {
  // The result, such as "FCh_10h", also serves as a test name, which allows an underscore but no
  // slash.
  char name[16];
  std::snprintf(name, sizeof name, "%02Xh_%02Xh", c.model, c.flags);
  return name;
}

void PrintTo(const MachineCase& c, std::ostream* out) {
  *out << machine_name(c) << (c.enhanced ? " enhanced" : " standard");
}

// With the enhanced keyboard, a key whose character is E0h or F0h is an
// extended key (the separate cursor keys); otherwise it is a character.
TEST_P(Keyboards, TakeE0hAndF0hAsExtendedOnTheEnhancedKeyboard) {
  Editor editor;
  // The machine must be in place before the console starts and keys are read.
  editor.keyboard().set_machine(GetParam().model, GetParam().flags);
  editor.start();
  // Both words carry the scan code of Left. Taken as extended keys they move from index 3 to 1,
  // where X overwrites the b and gives "aXc". Taken as characters they are appended, and X follows
  // them.
  editor.keys({"abc", KeyWord{0x4BE0}, KeyWord{0x4BF0}, "X", kEnter});
  EXPECT_EQ(editor.read(), GetParam().enhanced ? "aXc" : "abc\xe0\xf0X");
}

// The model and the flag must both agree. FFh and FDh stay standard although flag 10h is set, and
// EFh has every bit set except 10h, which makes even model FCh standard.
INSTANTIATE_TEST_SUITE_P(
    Machines, Keyboards,
    ::testing::Values(MachineCase{0xFC, 0x10, true}, MachineCase{0xF8, 0x10, true},
                      MachineCase{0xFE, 0x10, true}, MachineCase{0xFF, 0x10, false},
                      MachineCase{0xFD, 0x10, false}, MachineCase{0xFC, 0xEF, false}),
    [](const auto& info) { return "Model" + machine_name(info.param); });

struct ShapeCase {
  std::uint8_t mode;
  platform::CursorShape overwrite;
  platform::CursorShape insert;
};

class CursorShapes : public ::testing::TestWithParam<ShapeCase> {};

void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << "mode " << int{c.mode};
}

// The cursor is shown at the editing position while a key is awaited, in the
// shape of the mode.
TEST_P(CursorShapes, FollowInsertMode) {
  Editor editor;
  // The mode has to be chosen before start(), because the cursor shapes depend on it.
  editor.video().set_mode_for_start({GetParam().mode, 80});
  editor.start();
  editor.screen().show_text("> ", Ending::none);
  std::vector<std::pair<int, int>> shapes;
  std::vector<std::pair<int, int>> places;
  // Records what is on display while the editor waits, so entry n shows the state left by the
  // first n keys.
  editor.keyboard().on_read([&] {
    shapes.emplace_back(editor.video().cursor_shape().start, editor.video().cursor_shape().end);
    places.push_back(editor.cursor());
  });
  // Five keys give five snapshots. Ins changes the shape from the third one on, and Left both
  // moves back and returns to the overwrite shape before Enter.
  editor.keys({"a", kIns, "b", kLeft, kEnter});
  editor.read();
  const std::pair<int, int> overwrite{GetParam().overwrite.start, GetParam().overwrite.end};
  const std::pair<int, int> insert{GetParam().insert.start, GetParam().insert.end};
  EXPECT_EQ(shapes, (std::vector{overwrite, overwrite, insert, insert, overwrite}));
  EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {0, 3}, {0, 4}, {0, 3}}));
}

INSTANTIATE_TEST_SUITE_P(Adapters, CursorShapes,
                         ::testing::Values(ShapeCase{3, {7, 7}, {4, 7}},
                                           ShapeCase{7, {12, 12}, {4, 12}}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(TypeAhead, ShowsNoCursorWhileKeysAreWaiting) {
  Editor editor;
  editor.start();
  editor.screen().show_text("> ", Ending::none);
  std::vector<std::uint8_t> starts;
  editor.keyboard().on_read([&] { starts.push_back(editor.video().cursor_shape().start); });
  editor.keys({"ab", kEnter}, Typing::ahead);
  EXPECT_EQ(editor.read(), "ab");
  EXPECT_EQ(starts, (std::vector<std::uint8_t>{0x27, 0x27, 0x27}));
}

// ---------------------------------------------------------------------------
// The line on the screen.

TEST(Display, EscInTheMiddleLeavesNoTrace) {
  Editor editor;
  editor.start();
  editor.screen().show_text("> ", Ending::none);
  // Esc is pressed three characters before the end, so the erasing must also cover the text to the
  // right of the cursor.
  editor.keys({"hello world", kLeft, kLeft, kLeft, kEsc, kEnter});
  EXPECT_EQ(editor.read(), "");
  EXPECT_EQ(editor.row(0), ">");
  EXPECT_EQ(editor.cursor(), std::make_pair(0, 2));
}

TEST(Display, DeletionsRewriteTheTail) {
  Editor editor;
  editor.start();
  editor.screen().show_text("> ", Ending::none);
  std::vector<std::string> rows;
  editor.keyboard().on_read([&] { rows.push_back(editor.row(0)); });
  editor.keys({"abcdef", kHome, kDel, kEnd, kBackspace, kHome, kIns, "X", kEnter});
  EXPECT_EQ(editor.read(), "Xbcde");
  EXPECT_EQ(rows.back(), "> Xbcde");
  // The fourth read from the end is the one for the second Home, just after Backspace. The row
  // then shows both deletions, with no stale character left behind the shortened text.
  EXPECT_EQ(rows.at(rows.size() - 4), "> bcde");
  EXPECT_EQ(editor.cursor(), std::make_pair(0, 7));  // Enter: at the end
}

TEST(Display, LeftCrossesBackToThePreviousRow) {
  Editor editor(40);
  editor.start();
  editor.screen().show_text("> ", Ending::none);
  std::vector<std::pair<int, int>> places;
  editor.keyboard().on_read([&] { places.push_back(editor.cursor()); });
  // The prompt takes two columns, so 38 letters fill row 0 and two go to row 1. Three Lefts reach
  // index 37, which is column 39 of row 0, and there X replaces the last letter of that row.
  editor.keys({std::string(40, 'a'), kLeft, kLeft, kLeft, "X", kEnter});
  EXPECT_EQ(editor.read(), std::string(37, 'a') + "Xaa");
  EXPECT_EQ(editor.row(0), std::string("> ").append(37, 'a').append("X"));
  EXPECT_EQ(editor.row(1), "aa");
  // Read 40 comes before the first Left, 42 after the second.
  EXPECT_EQ(places.at(40), std::make_pair(1, 2));
  EXPECT_EQ(places.at(42), std::make_pair(1, 0));
  EXPECT_EQ(places.at(43), std::make_pair(0, 39));
  EXPECT_EQ(places.at(44), std::make_pair(1, 0));  // behind the X
  EXPECT_EQ(editor.cursor(), std::make_pair(1, 2));
}

TEST(Display, FillingTheRowStepsOntoTheNextRow) {
  Editor editor(40);
  editor.start();
  // With 40 columns, cell 40 is the first of row 1. The mark shows whether the editor really
  // writes there when the row above fills up.
  editor.video().cells()[40] = platform::make_cell('#', 0x07);  // older text below
  editor.screen().show_text("> ", Ending::none);
  std::vector<std::pair<int, int>> places;
  editor.keyboard().on_read([&] { places.push_back(editor.cursor()); });
  editor.keys({std::string(38, 'a'), kEnter});
  EXPECT_EQ(editor.read(), std::string(38, 'a'));
  EXPECT_EQ(places.back(), std::make_pair(1, 0));
  EXPECT_EQ(editor.row(1), "");  // the blank written under the cursor
  // Enter adds no further row; the cursor stays where the full row had already put it.
  EXPECT_EQ(editor.cursor(), std::make_pair(1, 0));
}

TEST(Display, APromptEndingAtTheRightEdgeBreaksTheRowFirst) {
  Editor editor(40);
  // Row 23 is the last text row, so breaking a full row there can only scroll. The prompt moves up
  // to row 22 and editing starts below it.
  editor.start(23, 0);
  editor.screen().show_text(std::string(40, '>'), Ending::none);
  std::vector<std::pair<int, int>> places;
  editor.keyboard().on_read([&] { places.push_back(editor.cursor()); });
  editor.keys({"ab", kEnter});
  EXPECT_EQ(editor.read(), "ab");
  EXPECT_EQ(places.front(), std::make_pair(23, 0));  // the screen scrolled
  EXPECT_EQ(editor.row(22), std::string(40, '>'));
  EXPECT_EQ(editor.row(23), "ab");
}

TEST(Display, ALineWrappingAtTheBottomScrollsAndKeepsItsPlace) {
  Editor editor(40);
  editor.start(23, 0);
  editor.screen().show_text("> ", Ending::none);
  editor.video().cells()[24 * 40] = platform::make_cell('S', 0x07);  // the status row
  // 38 letters fit behind the prompt and 12 wrap, which scrolls the prompt's row from 23 to 22.
  // Home must allow for that scroll, or the X would land on the wrong row. End and Left then lead
  // to index 49, the last letter, which Y replaces.
  editor.keys({std::string(50, 'a'), kHome, "X", kEnd, kLeft, "Y", kEnter});
  EXPECT_EQ(editor.read(), std::string("X").append(48, 'a').append("Y"));
  EXPECT_EQ(editor.row(22), std::string("> X").append(37, 'a'));
  EXPECT_EQ(editor.row(23), std::string(11, 'a') + "Y");
  // The scroll stops above the status row.
  EXPECT_EQ(editor.row(24), "S");
  EXPECT_EQ(editor.cursor(), std::make_pair(23, 12));
}

// ---------------------------------------------------------------------------
// Break and the end of input.

TEST(Break, MovesTheCursorToTheEndFirst) {
  // Break arrives either as a key with character 03h or as the all-zero word, and both must behave
  // alike.
  for (const KeyWord brk : {KeyWord{0x2E03}, kCtrlBreak}) {
    for (const Typing typing : {Typing::by_hand, Typing::ahead}) {
      Editor editor;
      editor.start();
      editor.screen().show_text("> ", Ending::none);
      editor.keys({"hello", kHome, "12", brk}, typing);
      const auto failure = editor.failure();
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->kind, ErrorKind::brk);
      // The "12" typed before the break is already on the row, also when it was typed ahead. The
      // cursor then goes from column 4 to 7, behind the whole line, so later output does not
      // overwrite it.
      EXPECT_EQ(editor.row(0), "> 12llo");
      EXPECT_EQ(editor.cursor(), std::make_pair(0, 7));
    }
  }
}

TEST(Break, ByteFromRedirectedInput) {
  Editor editor;
  editor.dos().redirect_input(
      "ab\x03"
      "cd\r");
  editor.start();
  const auto failure = editor.failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, ErrorKind::brk);
  // The bytes behind the break are not echoed.
  EXPECT_EQ(editor.row(0), "ab");
}

// ---------------------------------------------------------------------------
// Redirected standard input.

TEST(RedirectedInput, CarriageReturnEndsLinesAndLineFeedIsIgnored) {
  Editor editor;
  editor.dos().redirect_input("abc\r\ndef\r");
  editor.start();
  EXPECT_EQ(editor.read(), "abc");
  // If the line feed were kept, this line would begin with it.
  EXPECT_EQ(editor.read(), "def");
}

TEST(RedirectedInput, EndWithoutCarriageReturnIsError62) {
  Editor editor;
  editor.dos().redirect_input("abc\r\ndef");
  editor.start();
  EXPECT_EQ(editor.read(), "abc");
  // The unfinished "def" is not handed back; the call ends in the error.
  const auto failure = editor.failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, ErrorKind::numbered);
  EXPECT_EQ(failure->number, err::input_past_end);
}

TEST(RedirectedInput, BytesAreKeysWithoutExtendedOnes) {
  Editor editor;
  // Ctrl-Z, FDh and E0h are characters; 00h stands for FEh; Esc, Backspace
  // and Tab edit.
  editor.dos().redirect_input(std::string("old\x1bx\x1a\xfd\xe0") + '\0' + "yz\x08\t|\r");
  editor.start();
  // Esc drops "old", Backspace drops the z, and the tab at index 6 adds two blanks to reach 8. FDh
  // stays here, though the same character from the keyboard is dropped.
  EXPECT_EQ(editor.read(), "x\x1a\xfd\xe0\xfey  |");
}

// ---------------------------------------------------------------------------
// Redirected standard output: the echo, and the transcript of the entry.

TEST(RedirectedOutput, KeyboardEchoesOnTheScreenAndTheLineGoesToOutput) {
  Editor editor;
  editor.dos().redirect_output();
  editor.start();
  editor.keys({"hello", kLeft, kLeft, kEnter});
  EXPECT_EQ(editor.read(), "hello");
  // The output gets the finished line once, without the cursor movements and without a line end,
  // which the editor leaves to its caller.
  EXPECT_EQ(editor.dos().output(), "hello");
  EXPECT_EQ(editor.row(0), "hello");
  EXPECT_EQ(editor.cursor(), std::make_pair(0, 3));  // where Enter found it
}

TEST(RedirectedOutput, BothRedirectedTouchNoScreen) {
  Editor editor;
  editor.dos().redirect_input(
      "ab\x1d"
      "c\rnext");
  editor.dos().redirect_output();
  editor.start(5, 7);
  EXPECT_EQ(editor.read(), "ac");
  // The 1Dh moves left and c overwrites the b. Only the result reaches the output, not the
  // editing.
  EXPECT_EQ(editor.dos().output(), "ac");
  EXPECT_FALSE(editor.screen().screen_used());
  EXPECT_EQ(editor.cursor(), std::make_pair(5, 7));
}

TEST(RedirectedInput, EchoesOnTheConsole) {
  Editor editor;
  editor.dos().redirect_input(
      "ab\x1d"
      "c\r");
  editor.start();
  EXPECT_EQ(editor.read(), "ac");
  EXPECT_EQ(editor.row(0), "ac");
  // With the output still on the console, Enter moves the cursor to the end of the line.
  EXPECT_EQ(editor.cursor(), std::make_pair(0, 2));
  EXPECT_EQ(editor.dos().output(), "");
}

}  // namespace
}  // namespace vornel::console
