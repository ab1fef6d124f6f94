// The monitor on a terminal that cannot place its cursor: what it is sent
// is read back as a teletype shows it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/program.hpp"
#include "support/host_directory_sim.hpp"
#include "support/monitor.hpp"
#include "support/paging_run.hpp"
#include "support/short_text.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::terminal {
namespace {

using testing::Monitor;

constexpr KeyWord kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kTab = 0x0F09;
constexpr KeyWord kLeft = 0x4B00, kRight = 0x4D00, kHome = 0x4700, kEnd = 0x4F00;
constexpr KeyWord kIns = 0x5200, kDel = 0x5300;

constexpr TerminalKind kPlain{.plain = true};

// The lines of a teletype: a character is written over the one at the
// cursor, CR goes to the start of the line, LF to the next line, BS one
// column left; BEL rings. Any other control byte fails the test.
class Teletype {
 public:
  void print(std::string_view bytes) {
    for (const char b : bytes) {
      switch (b) {
        case '\r':
          column_ = 0;
          break;
        case '\n':
          if (++line_ == lines_.size()) lines_.emplace_back();
          break;
        case '\b':
          if (column_ > 0) --column_;
          break;
        case '\a':
          break;
        default: {
          ASSERT_FALSE(static_cast<unsigned char>(b) < 0x20 || b == 0x7F)
              << "control byte " << int{b};
          std::string& text = lines_[line_];
          if (text.size() <= column_) text.resize(column_ + 1, ' ');
          text[column_++] = b;
        }
      }
    }
  }
  // The lines, without their trailing blanks.
  std::vector<std::string> lines() const {
    std::vector<std::string> trimmed = lines_;
    for (std::string& line : trimmed) line.erase(line.find_last_not_of(' ') + 1);
    return trimmed;
  }

 private:
  std::vector<std::string> lines_{1};
  std::size_t line_ = 0;
  std::size_t column_ = 0;
};

std::vector<std::string> lines_of(std::string_view transcript) {
  std::vector<std::string> lines{""};
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    if (transcript.substr(i, 2) == "\r\n") {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += transcript[i];
    }
  }
  return lines;
}

// The program, whose screen is the plain monitor, over the sim DOS and
// keyboard. Every time the program waits for a key the screen is presented,
// as the host keyboard does.
struct PlainProgram {
  explicit PlainProgram(int columns = 100)
      : monitor(24, columns, std::nullopt, kPlain),
        sim((dir.mkdir("WORK/NODES"), dir.path().string()), (dir.path() / "WORK").string()),
        program({sim.dos, monitor.video(), sim.keyboard, sim.machine}) {
    dir.write("WORK/oxvrnl.cfg", testing::configuration());
    sim.keyboard.on_read([this] { take_output(); });
  }

  void take_output() {
    monitor.video().present();
    waits.push_back(monitor.received());
    sent += waits.back();
    teletype.print(waits.back());
  }

  testing::TempDir dir;
  Monitor monitor;
  testing::HostDirectorySim sim;
  app::Program program;
  // What the terminal got before each key, and in all.
  std::vector<std::string> waits;
  std::string sent;
  Teletype teletype;
};

TEST(PlainMonitor, APagingWithEditsShowsTheTranscriptAndNoEscapeSequence) {
  PlainProgram run;
  run.sim.keyboard.type("3\rHxllo");
  for (KeyWord key : {kHome, kRight}) run.sim.keyboard.press(key);
  run.sim.keyboard.type("e");
  for (KeyWord key : {kEnd, kBackspace, kBackspace}) run.sim.keyboard.press(key);
  run.sim.keyboard.type("lo");
  for (KeyWord key : {kLeft, kLeft, kIns}) run.sim.keyboard.press(key);
  run.sim.keyboard.type("Z");
  for (KeyWord key : {kBackspace, kEnter}) run.sim.keyboard.press(key);

  EXPECT_EQ(run_program(run.program), 0);
  run.take_output();  // as the terminal is given back

  EXPECT_EQ(run.sent.find('\x1b'), std::string::npos) << ::testing::PrintToString(run.sent);
  EXPECT_EQ(run.teletype.lines(), lines_of(std::string(testing::kTranscriptToMessage) +
                                           std::string(testing::kSentReport)));
  EXPECT_EQ(run.dir.read("WORK/NODES/PAGE.003"), "The Sysop says: Hello\r\n");
}

struct EditCase {
  std::string typed;
  std::vector<KeyWord> keys;
  std::string sent;  // for the last key
  int columns = 100;
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << ::vornel::test_text::short_text(c.typed) << " and " << c.keys.size() << " keys, "
      << c.columns << " columns";
}

class PlainEdits : public ::testing::TestWithParam<EditCase> {};

// Each edit at the message prompt goes out in the fewest plain bytes.
TEST_P(PlainEdits, SendTheShortestPlainBytes) {
  PlainProgram run(GetParam().columns);
  run.sim.keyboard.type("3\r" + GetParam().typed);
  for (KeyWord key : GetParam().keys) run.sim.keyboard.press(key);
  run.sim.keyboard.press(kEnter);
  run_program(run.program);
  // The bytes of the last key are the ones the program sent before it took Enter.
  ASSERT_GE(run.waits.size(), 2u);
  EXPECT_EQ(run.waits.back(), GetParam().sent);
}

const std::string kWrapped = std::string(78, 'a') + std::string(12, 'b');

INSTANTIATE_TEST_SUITE_P(
    MessageLine, PlainEdits,
    ::testing::Values(EditCase{"Hello", {}, "o"},                 // typed at the end
                      EditCase{"Hello", {kBackspace}, "\b \b"},   // erased at the end
                      EditCase{"Hello", {kLeft}, "\b"},           // left: BS
                      EditCase{"Hello", {kLeft, kRight}, "o"},    // right: written again
                      EditCase{"Hello", {kRight}, " "},           // a blank added at the end
                      EditCase{"Hello", {kTab}, "   "},           // to the next tab stop
                      EditCase{"Hello", {kHome}, "\r> "},         // CR where it is shorter
                      EditCase{"Hello", {kHome, kEnd}, "Hello"},  // all written again
                      EditCase{"Hello", {kLeft, kLeft, kDel}, "o \b\b"},
                      EditCase{"Hello", {kLeft, kLeft, kIns, 'x'}, "xlo\b\b"},
                      EditCase{"Hello", {kEsc}, "\r>      \r> "},  // the whole line erased
                      // a line over two rows: the cursor goes on to a new line at the
                      // right edge, and going up it shows the first row again
                      EditCase{std::string(78, 'a'), {}, "a\r\n"},
                      EditCase{std::string(78, 'a'), {'b'}, "b"},
                      EditCase{kWrapped, {kHome}, "\r\n> " + std::string(78, 'a') + "\r> "},
                      EditCase{kWrapped, {kHome, kEnd}, "\r\n" + std::string(12, 'b')},
                      EditCase{
                          std::string(78, 'a'), {kLeft}, "\r\n> " + std::string(78, 'a') + "\b"},
                      // where the terminal is no wider, its column after the edge is not
                      // known: the cursor comes back from the start
                      EditCase{std::string(78, 'a'),
                               {kLeft},
                               "\r\n> " + std::string(78, 'a') + "\r> " + std::string(77, 'a'),
                               80}));

}  // namespace
}  // namespace vornel::platform::terminal
