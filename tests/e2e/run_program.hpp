#pragma once

// Runs the built program in a fresh directory of its own, with standard input and output
// redirected, and gives back what it wrote.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel_e2e {

// How the program's standard input is fed.
enum class InputKind { file, pipe };

struct RunResult {
  bool timed_out = false;  // killed after the time limit
  bool exited = false;     // ended by exit, not by a signal
  int exit_status = -1;    // valid when exited
  int signal = 0;          // the ending signal when not exited
  std::string out;         // standard output, byte for byte
  std::string err;         // standard error
  long max_rss_kb = 0;     // the most memory the program held
};

// A user and group of the host.
struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
};

// How the program is started beyond its input: by default as this process's user, with its
// limits and environment.
struct RunOptions {
  std::optional<Account> user;           // the program runs as this user, without other groups
  std::optional<rlim_t> open_files;      // the limit of open descriptors (RLIMIT_NOFILE)
  std::optional<rlim_t> file_size;       // the limit of a file's size (RLIMIT_FSIZE)
  std::vector<std::string> environment;  // NAME=value entries added, or put in place of the
                                         // entries of the same name
  std::string directory = ".";           // the working directory, relative to the sandbox's
  bool directory_removed = false;        // the working directory is removed before the start
  bool input_closed = false;             // standard input is closed at the start
  InputKind input = InputKind::file;     // how standard input is fed
  std::string shell;  // when given, /bin/sh -c runs this command in place of the program, with
                      // the program's path in $VORNEL
  bool preloadable = false;  // the program linked with the shared C library, which LD_PRELOAD
                             // reaches
};

// The program runs under an emulator (a build for another machine).
bool under_emulation();

// One line that says how a run ended, for failure messages.
std::string describe(const RunResult& result);

// The exit status that a transcript tells a caller: 0 when it ends with a
// message sent, 1 when with none sent (a blank message, a break), and after
// an error report the error number of the first report; -1 when it tells
// none of these.
int status_told_by(std::string_view transcript);

// The bytes of a file on the host; none when it is no file that can be read.
std::optional<std::string> read_host_file(const std::filesystem::path& path);

// A temporary directory that holds the program's working directory and the files of its
// standard handles, removed with everything in it when the sandbox goes.
class Sandbox {
 public:
  Sandbox();
  // A sandbox whose working directory is `work`, made where it is missing (a directory on a
  // shared file system, which another sandbox may see through another mount) and left as it
  // is when the sandbox goes; the files of its standard handles lie in a temporary directory
  // of its own.
  explicit Sandbox(const std::filesystem::path& work);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Paths are relative to the working directory, with / between the parts.
  void write_file(const std::string& name, std::string_view bytes) const;
  void write_config(std::string_view bytes) const { write_file("oxvrnl.cfg", bytes); }
  void make_dir(const std::string& name) const;
  // The host path of a name in the working directory.
  std::filesystem::path path(const std::string& name = ".") const { return work_ / name; }
  // The host path of a name beside the working directory, for files of the test's own.
  std::filesystem::path beside(const std::string& name) const { return root_ / name; }
  // Lets other users reach the working directory and list it, for a run as another user.
  void open_to_others() const;
  std::optional<std::string> read_file(const std::string& name) const;
  // The names in a directory, sorted.
  std::vector<std::string> list(const std::string& dir = ".") const;
  std::filesystem::file_time_type mtime(const std::string& name) const;
  void set_mtime(const std::string& name, std::filesystem::file_time_type time) const;

  // Runs the program in the working directory with the given bytes as standard input, in a
  // session of its own (no controlling terminal), and kills it after the time limit.
  RunResult run(std::string_view input, InputKind kind = InputKind::file,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // The same with standard input from a file, started as the options say.
  RunResult run(std::string_view input, const RunOptions& options) const;
  // Runs the program once for each input at the same moment: every run is started and
  // waits at its node prompt on a pipe of its own, then each pipe gets its input. The results are
  // in the order of the inputs; `options.input` is not used.
  std::vector<RunResult> run_together(const std::vector<std::string>& inputs,
                                      const RunOptions& options = {}) const;

 private:
  RunResult start(std::string_view input, InputKind kind, std::chrono::milliseconds limit,
                  const RunOptions& options) const;

  std::filesystem::path root_;
  std::filesystem::path work_;
};

// Pieces of the dialogue's transcript on redirected standard output.
inline constexpr std::string_view kHead = "\r\nVornel Version 1.1 by Oxbarrow\r\n\r\n";
inline constexpr std::string_view kInstructions =
    "Enter your one line message up to 60 characters.\r\n"
    "Enter a blank line to abort.\r\n";
inline constexpr std::string_view kNodePrompt = "Enter node # to page: ";
inline constexpr std::string_view kRejected = "Node out of range\r\n";
inline constexpr std::string_view kNotSent = "\r\n** NO MESSAGE SENT **\r\n";

// The node prompt with the typed entry and its line end.
std::string node_entry(std::string_view typed);
// The message prompt with the typed line and its line end.
std::string message_entry(std::string_view typed);
// The blank line and the sent report; printed is the number's printed form, such as " 3 ".
std::string sent_report(std::string_view printed);

// The paging most tests make: node 3 with "Hello", by The Sysop of eight nodes.
inline constexpr std::string_view kPageLine = "The Sysop says: Hello\r\n";
// That installation's configuration with the page directory `page_dir`.
std::string configuration(std::string_view page_dir);
// The transcript of that paging, sent.
std::string sent_transcript();

// An error report at the end of a run's output, split off.
struct Report {
  std::string before;    // everything written before the report
  std::string location;  // SSSS:OOOO
};

// The report with the given error text that ends out, if out ends with one of the right form.
std::optional<Report> split_report(std::string_view out, std::string_view error_text);

// True when out ends with an error report of the right form, whatever its text.
bool ends_with_any_report(std::string_view out);

}  // namespace vornel_e2e
