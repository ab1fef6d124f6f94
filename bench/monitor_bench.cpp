// Bytes that the monitor sends to the terminal: per character typed at the
// end of a line, and for a whole screen of output. The terminal is /dev/null
// and the session counts what is written to it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "platform/posix/console.hpp"
#include "platform/terminal/terminal_video.hpp"
#include "support/host_directory_sim.hpp"

namespace {

using vornel::platform::posix::Tty;
using vornel::platform::terminal::TerminalVideo;

struct NullDevice {
  NullDevice() : fd(::open("/dev/null", O_RDWR)) {}
  ~NullDevice() { ::close(fd); }
  int fd;
};

// The console writer over a monitor of an 80 × 24 terminal; keys come from
// the sim keyboard, and what was written is shown before each key is taken,
// as the host keyboard does.
struct Console {
  Console()
      : session(null.fd, {24, 80}),
        video(session),
        platform{sim.dos, video, sim.keyboard, sim.machine},
        screen(platform) {
    screen.read_screen_state();
    screen.test_console();
    const std::optional<int> light_blue[] = {9};
    screen.set_colour(light_blue);
  }

  NullDevice null;
  Tty session;
  TerminalVideo video;
  vornel::testing::HostDirectorySim sim{"/", "/"};
  vornel::platform::Platform platform;
  vornel::console::Screen screen;
};

void BM_BytesPerCharacterTyped(benchmark::State& state) {
  Console console;
  vornel::console::LineEditor editor(console.platform, console.screen);
  const std::string line(70, 'x');
  std::size_t typed = 0;
  std::size_t bytes = 0;
  std::size_t keys_read = 0;
  std::size_t at_last_key = 0;
  console.sim.keyboard.on_read([&] {
    console.video.present();
    const std::size_t now = console.session.bytes_sent();
    // Before the first key the prompt line is shown; before every later one
    // but Enter, what the key before it changed.
    if (keys_read > 0 && keys_read <= line.size()) bytes += now - at_last_key;
    at_last_key = now;
    ++keys_read;
  });
  for (auto _ : state) {
    keys_read = 0;
    console.screen.show_text("> ", vornel::base::Ending::none);
    console.sim.keyboard.type(line + "\r");
    benchmark::DoNotOptimize(editor.read_line());
    console.screen.line_end();
    typed += line.size();
  }
  state.counters["bytes_per_char"] = static_cast<double>(bytes) / static_cast<double>(typed);
}
BENCHMARK(BM_BytesPerCharacterTyped);

void BM_BytesPerScreenOfOutput(benchmark::State& state) {
  Console console;
  const std::string text(79, 'o');
  std::size_t screens = 0;
  const std::size_t start = console.session.bytes_sent();
  for (auto _ : state) {
    for (int row = 0; row < 24; ++row)
      console.screen.show_text(text, vornel::base::Ending::line_end);
    console.video.present();
    ++screens;
  }
  state.counters["bytes_per_screen"] =
      static_cast<double>(console.session.bytes_sent() - start) / static_cast<double>(screens);
}
BENCHMARK(BM_BytesPerScreenOfOutput);

}  // namespace
