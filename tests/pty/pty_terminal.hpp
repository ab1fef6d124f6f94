#pragma once

// The built program run in a pseudo-terminal whose screen a terminal
// emulator library (libvterm) keeps, as a user's terminal would show it.

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel_pty {

using namespace std::chrono_literals;

// Colour numbers of the terminal's 16-colour palette, as libvterm gives them.
inline constexpr int kDefaultColour = -1;
inline constexpr int kBlack = 0;
inline constexpr int kBrightRed = 9;
inline constexpr int kBrightYellow = 11;
inline constexpr int kBrightBlue = 12;
inline constexpr int kBrightCyan = 14;

// Keys as an xterm sends them. Esc alone is the Esc key only when nothing
// follows it for a while.
namespace xterm {
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kIns = "\x1b[2~";
inline constexpr std::string_view kDel = "\x1b[3~";
inline constexpr std::string_view kCtrlLeft = "\x1b[1;5D";
inline constexpr std::string_view kCtrlRight = "\x1b[1;5C";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kEnter = "\r";
}  // namespace xterm

// A directory for one run, removed at the end: the working directory holds
// the configuration file and the page directory NODES.
class Installation {
 public:
  Installation();
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const std::filesystem::path& work() const { return work_; }
  const std::filesystem::path& root() const { return root_; }
  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path work_;
};

// Where the program's standard input and output go (a FIFO opens as the
// program opens it, waiting for the other end).
struct Handles {
  std::filesystem::path input;   // empty: the terminal
  std::filesystem::path output;  // empty: the terminal
};

// The session the program is started in.
enum class Session {
  // Its leader, the pseudo-terminal its controlling terminal, as a login
  // shell is.
  leader,
  // A job of a shell: a process group of its own, the terminal's foreground
  // one, below the session's leader, which waits for it and ends as it
  // does. A stop signal stops it.
  job,
  // A session of its own with no controlling terminal (as under setsid);
  // the standard handles that are the terminal are all it has of it.
  detached,
};

// The settings of two terminal modes are the same, as stty -g tells them.
bool same_settings(const termios& a, const termios& b);

class PtyTerminal {
 public:
  PtyTerminal(int rows, int columns);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Text that the terminal showed before the program, as a shell's output.
  void shell_output(std::string_view bytes);
  // Starts the program in the working directory with the given locale and
  // TERM entry (empty: TERM not set); the pseudo-terminal is its controlling
  // terminal.
  void start(const std::filesystem::path& work, Handles handles = {},
             std::string_view lang = "C.UTF-8", std::string_view term_entry = "TERM=xterm-256color",
             Session session = Session::leader);
  // The program starts with this signal ignored, as under nohup; before start.
  void ignore_at_start(int signal_number) { ignored_at_start_.push_back(signal_number); }
  // The program is started with these arguments; before start.
  void give_arguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  void type(std::string_view keys);
  // Sends a signal to the program.
  void send_signal(int signal_number);
  // The program is stopped (by a stop signal).
  bool program_stopped() const;
  // The window takes a new size: the emulator's screen first, then the
  // pseudo-terminal's, which signals the change to the foreground.
  void resize(int rows, int columns);
  // The terminal goes away: its master side is closed, which hangs up the
  // program's side.
  void hang_up();

  // Reads the program's output until `done` holds and nothing more came for
  // a short while; false when that took longer than `limit`.
  bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);
  // Waits for the program's end (and reads its last output); kills it after
  // `limit`. The exit status, or 128 + the signal that ended it, or -1.
  int wait_for_exit(std::chrono::milliseconds limit = 10s);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // A row's characters as UTF-8, trailing blanks removed.
  std::string row_text(int row) const;
  // All rows, numbered, for failure messages.
  std::string screen() const;
  // The first row whose text holds `text`, or -1.
  int row_of(std::string_view text) const;
  int foreground(int row, int column) const;
  int background(int row, int column) const;
  VTermPos cursor() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }
  // The pen that the next character would be written with is the default one.
  bool pen_is_default() const;
  // The rows pushed off the top into the scrollback, oldest first.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  std::size_t bytes_from_program() const { return bytes_from_program_; }
  // The bell bytes (07h) among them.
  std::size_t bells_from_program() const { return bells_from_program_; }
  // The escape bytes (1Bh) among them.
  std::size_t escapes_from_program() const { return escapes_from_program_; }
  // Every byte the program has sent so far, as it came (for what the
  // emulator does not keep, such as the terminal's modes and the cursor's
  // colour).
  const std::string& output_from_program() const { return output_from_program_; }
  // Answers `question` with `reply` as a terminal would, each time the
  // program sends it, in place of the emulator's own answer (if any).
  void answer(std::string question, std::string reply);
  // The mode of the terminal as the program's side sees it.
  termios mode() const;
  // Sets it, as a shell would before it starts the program.
  void set_mode(const termios& mode);

 private:
  static int on_termprop(VTermProp prop, VTermValue* value, void* self);
  static int on_pushline(int columns, const VTermScreenCell* cells, void* self);
  static void on_output(const char* bytes, std::size_t length, void* self);
  void kill_program();
  [[noreturn]] void exec_program(const std::filesystem::path& work, const Handles& handles,
                                 char* const* envp) const;
  bool pump(std::chrono::milliseconds wait);
  void take_output(std::string_view bytes);
  VTermScreenCell cell(int row, int column) const;
  std::string whole_row(int row) const;

  int rows_;
  int columns_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  pid_t program_ = -1;  // the child, or the job below it
  int exit_code_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  std::vector<std::string> scrollback_;
  std::size_t bytes_from_program_ = 0;
  std::string output_from_program_;
  std::vector<std::pair<std::string, std::string>> answers_;
  std::size_t bells_from_program_ = 0;
  std::size_t escapes_from_program_ = 0;
  std::vector<int> ignored_at_start_;
  std::vector<std::string> arguments_;
};

// A cell's text as UTF-8.
std::string utf8_of(const uint32_t* chars);

}  // namespace vornel_pty
