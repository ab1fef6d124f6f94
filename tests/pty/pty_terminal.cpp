/*
 * Runs the program on the slave side of a pseudo-terminal and plays the terminal on the master
 * side. A forked child gets the slave as its standard handles and execs the program; pump then
 * reads the master, counts and stores the raw bytes, and passes them through take_output into
 * libvterm, whose screen the query methods inspect. Keys and terminal replies travel back through
 * on_output. Output is read only inside settle and wait_for_exit, so a test has to call one of
 * them before it looks at the screen. The slave stays open here too, which lets mode work after
 * the program has ended.
 */
#include "pty_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vornel_pty {

// mkdtemp replaces the X's in place, so pattern holds the real name afterwards. The directories
// have to exist before write puts the configuration file there.
Installation::Installation() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vornel-pty-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
  root_ = pattern;
  work_ = root_ / "work";
  std::filesystem::create_directories(work_ / "NODES");
  write("oxvrnl.cfg", "NODES\\\r\nThe Sysop\r\n8\r\n");
}

Installation::~Installation() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void Installation::write(const std::string& name, std::string_view bytes) const {
  std::ofstream(work_ / name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Installation::read(const std::string& name) const {
  std::ifstream in(work_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Only the cell's first code point is used, and an empty cell (0) becomes a blank so that columns
// keep their places. U+00E9 gives C3 A9; U+2500 gives E2 (2500h >> 12 is 2), 94 and 80.
std::string utf8_of(const uint32_t* chars) {
  const uint32_t c = chars[0] == 0 ? ' ' : chars[0];
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

PtyTerminal::PtyTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  // libvterm keeps this pointer, and below also the address of callbacks_, so the object has to
  // stay where it is; copying is deleted.
  vterm_output_set_callback(vt_, &PtyTerminal::on_output, this);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &PtyTerminal::on_termprop;
  callbacks_.sb_pushline = &PtyTerminal::on_pushline;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Comes after the callbacks are set, so that the properties set by the reset reach on_termprop.
  vterm_screen_reset(screen_, 1);
}

// Compares the fields one by one, with the speeds read through their accessors and the control
// characters as a block.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

PtyTerminal::~PtyTerminal() {
  // The child is killed and reaped first, while the terminal it runs on still exists.
  kill_program();
  vterm_free(vt_);
  if (master_ >= 0) ::close(master_);
  ::close(slave_);
}

// The terminal's answers (the cursor-position report) go back to the program.
void PtyTerminal::on_output(const char* bytes, std::size_t length, void* self) {
  const int master = static_cast<PtyTerminal*>(self)->master_;
  while (length > 0) {
    const ssize_t n = ::write(master, bytes, length);
    // Also ends the loop after hang_up, when master is -1 and the write fails.
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

int PtyTerminal::on_termprop(VTermProp prop, VTermValue* value, void* self) {
  auto* terminal = static_cast<PtyTerminal*>(self);
  if (prop == VTERM_PROP_CURSORVISIBLE) terminal->cursor_visible_ = value->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) terminal->cursor_shape_ = value->number;
  return 1;
}

int PtyTerminal::on_pushline(int columns, const VTermScreenCell* cells, void* self) {
  std::string text;
  for (int c = 0; c < columns; ++c) text += utf8_of(cells[c].chars);
  // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  static_cast<PtyTerminal*>(self)->scrollback_.push_back(text);
  return 1;
}

// Goes straight to the emulator, past the pseudo-terminal, so it is not counted among the
// program's bytes.
void PtyTerminal::shell_output(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void PtyTerminal::start(const std::filesystem::path& work, Handles handles, std::string_view lang,
                        std::string_view term_entry, Session session) {
  // These strings own the text that envp points to, so they have to live until the exec; a
  // string_view need not end in a null.
  const std::string term(term_entry);
  const std::string locale = "LANG=" + std::string(lang);
  const std::string path = "PATH=/usr/bin:/bin";
  std::vector<char*> envp = {const_cast<char*>(locale.c_str()), const_cast<char*>(path.c_str())};
  if (!term.empty()) envp.push_back(const_cast<char*>(term.c_str()));
  envp.push_back(nullptr);
  // The job's leader tells the job's process number through a pipe.
  int told[2] = {-1, -1};
  // Close-on-exec keeps the program from inheriting the pipe.
  if (session == Session::job && ::pipe2(told, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe");
  }
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("no child process");
  if (child_ == 0) {
    ::setsid();
    // Only a session leader can take a controlling terminal, hence after setsid.
    if (session != Session::detached) ::ioctl(slave_, TIOCSCTTY, 0);
    // Does not return: for leader and detached the child itself becomes the program, and the code
    // below is for a job alone.
    if (session != Session::job) exec_program(work, handles, envp.data());
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      ::signal(SIGTTOU, SIG_IGN);
      ::tcsetpgrp(slave_, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
      exec_program(work, handles, envp.data());
    }
    ::close(master_);
    (void)!::write(told[1], &job, sizeof job);
    int status = 0;
    while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    // The leader dies of the same signal as the job, so that wait_for_exit, which sees only the
    // leader, still reports 128 + that signal.
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      ::raise(WTERMSIG(status));
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
  }
  program_ = child_;
  if (session == Session::job) {
    ::close(told[1]);
    // Blocks until the leader has written the job's number. On a short read program_ becomes -1,
    // and send_signal then does nothing.
    if (::read(told[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
    ::close(told[0]);
  }
}

void PtyTerminal::exec_program(const std::filesystem::path& work, const Handles& handles,
                               char* const* envp) const {
  // Standard error goes to a file beside the working directory, so its text reaches neither the
  // screen nor the byte counts.
  const std::string error_file = (work.parent_path() / "stderr.txt").string();
  const auto open_or_slave = [this](const std::filesystem::path& file, int flags) {
    return file.empty() ? slave_ : ::open(file.c_str(), flags, 0644);
  };
  ::dup2(open_or_slave(handles.input, O_RDONLY), 0);
  ::dup2(open_or_slave(handles.output, O_WRONLY | O_CREAT | O_TRUNC), 1);
  ::dup2(::open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
  ::close(master_);
  ::close(slave_);
  // Follows the opens above, so a relative path in handles is resolved from the test's own
  // directory. Exit status 126 means this step failed, 127 that the exec did.
  if (::chdir(work.c_str()) != 0) ::_exit(126);
  // An ignored signal stays ignored across exec.
  for (int signal_number : ignored_at_start_) ::signal(signal_number, SIG_IGN);
  // A build for another machine runs the program under an emulator, whose
  // words come first; then the program's arguments. The array is fixed, so
  // nothing is allocated between the fork and the exec.
  const char* argv[16] = {VORNEL_EMULATOR VORNEL_BINARY};
  std::size_t count = 0;
  while (argv[count]) ++count;
  for (const std::string& argument : arguments_) {
    // The last of the 16 slots stays null, as execve needs; arguments that would reach it are left
    // out.
    if (count + 1 < std::size(argv)) argv[count++] = argument.c_str();
  }
  ::execve(argv[0], const_cast<char* const*>(argv), envp);
  ::_exit(127);
}

void PtyTerminal::type(std::string_view keys) {
  on_output(keys.data(), keys.size(), this);
}

void PtyTerminal::send_signal(int signal_number) {
  // The guard matters because kill with 0 or -1 would signal a whole group or every process it may
  // reach.
  if (program_ > 0) ::kill(program_, signal_number);
}

// The state in /proc/<pid>/stat, the first field after the command's name
// in parentheses: T when stopped.
bool PtyTerminal::program_stopped() const {
  std::ifstream in("/proc/" + std::to_string(program_) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(in), {}};
  // The last parenthesis is sought because the command's name may hold one itself. In "812
  // (vornel) T 811" the three characters from there are ") T". A process that is gone gives an
  // empty text and false.
  const std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && stat.compare(name_end, 3, ") T") == 0;
}

void PtyTerminal::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::hang_up() {
  ::close(master_);
  // poll skips a negative descriptor, so a later pump just waits out its time and returns false.
  master_ = -1;
}

// Does one read of at most 4096 bytes; true means that something came and more may follow.
bool PtyTerminal::pump(std::chrono::milliseconds wait) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    // Nothing more can come (the program's side is closed): wait as asked.
    ::poll(nullptr, 0, static_cast<int>(wait.count()));
    return false;
  }
  bytes_from_program_ += static_cast<std::size_t>(n);
  bells_from_program_ += static_cast<std::size_t>(std::count(buffer, buffer + n, '\a'));
  escapes_from_program_ += static_cast<std::size_t>(std::count(buffer, buffer + n, '\x1b'));
  // Stored and counted before take_output, so the questions that the test answers itself are
  // included here.
  output_from_program_.append(buffer, static_cast<std::size_t>(n));
  take_output(std::string_view(buffer, static_cast<std::size_t>(n)));
  return true;
}

void PtyTerminal::answer(std::string question, std::string reply) {
  answers_.emplace_back(std::move(question), std::move(reply));
}

// The program's bytes go into the emulator, but for the questions that the
// test answers itself, which the emulator never sees.
void PtyTerminal::take_output(std::string_view bytes) {
  for (;;) {
    std::size_t first = std::string_view::npos;
    const std::string* reply = nullptr;
    std::size_t length = 0;
    for (const auto& [question, answer] : answers_) {
      const std::size_t at = bytes.find(question);
      // Picks the earliest question in the bytes; one that is not found gives npos, which is never
      // less. Of two at the same place the one registered first wins.
      if (at < first) {
        first = at;
        reply = &answer;
        length = question.size();
      }
    }
    if (!reply) break;
    // The text before the question is shown before the reply goes out, then the search goes on
    // behind the question.
    vterm_input_write(vt_, bytes.data(), first);
    on_output(reply->data(), reply->size(), this);
    bytes.remove_prefix(first + length);
  }
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

bool PtyTerminal::settle(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // The condition is tested only after 50 ms without output, so it does not see a half-drawn
    // screen. Output that keeps coming postpones the test, but not the deadline.
    if (!pump(50ms) && done()) return true;
  }
  return false;
}

// A job is killed before its leader, which would leave it behind.
void PtyTerminal::kill_program() {
  if (program_ > 0 && program_ != child_) ::kill(program_, SIGKILL);
  program_ = -1;
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }
}

int PtyTerminal::wait_for_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (child_ > 0) {
    // Reading goes on during the wait, since a program whose output nobody takes could block in a
    // write and never end.
    pump(20ms);
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) == child_) {
      child_ = -1;
      // Forgotten once reaped, because the system may give the number to another process.
      program_ = -1;
      // SIGQUIT, which is 3, gives 131.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (std::chrono::steady_clock::now() >= deadline) {
      kill_program();
      return -1;
    }
  }
  // Output written just before the end may still be queued.
  while (pump(50ms)) {
  }
  return exit_code_;
}

VTermScreenCell PtyTerminal::cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return cell;
}

// Keeps trailing blanks, so row_of can find a text that ends in one, such as "> ".
std::string PtyTerminal::whole_row(int row) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) text += utf8_of(cell(row, c).chars);
  return text;
}

std::string PtyTerminal::row_text(int row) const {
  std::string text = whole_row(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PtyTerminal::screen() const {
  std::string all;
  for (int r = 0; r < rows_; ++r) all += std::to_string(r) + ": " + row_text(r) + "\n";
  return all;
}

int PtyTerminal::row_of(std::string_view text) const {
  for (int r = 0; r < rows_; ++r) {
    if (whole_row(r).find(text) != std::string::npos) return r;
  }
  return -1;
}

namespace {

// The caller tests for the default, as libvterm has separate flags for foreground and background.
// A palette colour gives its index, a direct RGB colour -2.
int colour_number(const VTermColor& colour, bool is_default) {
  if (is_default) return kDefaultColour;
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

}  // namespace

int PtyTerminal::foreground(int row, int column) const {
  const VTermScreenCell c = cell(row, column);
  return colour_number(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
}

int PtyTerminal::background(int row, int column) const {
  const VTermScreenCell c = cell(row, column);
  return colour_number(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
}

VTermPos PtyTerminal::cursor() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
  return at;
}

// Looks at foreground, background and blink alone; other attributes, such as bold, do not affect
// the result.
bool PtyTerminal::pen_is_default() const {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue fg{}, bg{}, blink{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
  return VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color) &&
         !blink.boolean;
}

termios PtyTerminal::mode() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

void PtyTerminal::set_mode(const termios& mode) {
  ::tcsetattr(slave_, TCSANOW, &mode);
}

}  // namespace vornel_pty
