// The screen work of the line editor: a key typed at the end of the line
// stores one cell, and typed-ahead characters go in as batches of 16 that
// cost one rewrite of the line's tail between them.
//
// Counters per read_line call (or per key, where named so):
//   cells        cells stored (the screen takes the cell memory once for each
//                character it stores);
//   video_calls  all calls into the video adapter, cursor moves and shapes
//                included.

#include <benchmark/benchmark.h>

#include <string>

#include "console/line_editor.hpp"
#include "support/host_directory_sim.hpp"

namespace {

using vornel::platform::Cell;
using vornel::platform::CursorPosition;
using vornel::platform::CursorShape;
using vornel::platform::VideoMode;
using Typing = vornel::platform::sim::SimKeyboard::Typing;

// The sim adapter, counting the calls made to it.
class CountingVideo : public vornel::platform::Video {
 public:
  explicit CountingVideo(vornel::platform::sim::SimVideo& video) : video_(video) {}

  VideoMode mode() override { return ++calls, video_.mode(); }
  void set_mode(std::uint8_t mode) override { ++calls, video_.set_mode(mode); }
  std::uint8_t rows() override { return ++calls, video_.rows(); }
  vornel::platform::Adapter adapter() override { return ++calls, video_.adapter(); }
  CursorPosition cursor() override { return ++calls, video_.cursor(); }
  void set_cursor(CursorPosition at) override { ++calls, video_.set_cursor(at); }
  CursorShape cursor_shape() override { return ++calls, video_.cursor_shape(); }
  void set_cursor_shape(CursorShape s) override { ++calls, video_.set_cursor_shape(s); }
  void scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) override {
    ++calls, video_.scroll_up(top, bottom, fill);
  }
  void set_border(std::uint8_t colour) override { ++calls, video_.set_border(colour); }
  void teletype(std::uint8_t ch) override { ++calls, video_.teletype(ch); }
  std::span<Cell> cells() override { return ++calls, ++cells_taken, video_.cells(); }

  long calls = 0;
  long cells_taken = 0;

 private:
  vornel::platform::sim::SimVideo& video_;
};

// An editor over the sim platform whose adapter counts.
struct Rig {
  Rig() : sim("/tmp", "/tmp"), video(sim.video), screen(platform()), editor(platform(), screen) {
    screen.read_screen_state();
    screen.test_console();
  }
  vornel::platform::Platform platform() { return {sim.dos, video, sim.keyboard, sim.machine}; }

  // The video work of one line typed from column 1 of the top row.
  std::pair<long, long> work(const std::string& keys, Typing typing) {
    screen.place_cursor(1, 1);
    sim.keyboard.set_typing(typing);
    sim.keyboard.type(keys);
    const long calls = video.calls, cells = video.cells_taken;
    benchmark::DoNotOptimize(editor.read_line());
    return {video.calls - calls, video.cells_taken - cells};
  }

  vornel::testing::HostDirectorySim sim;
  CountingVideo video;
  vornel::console::Screen screen;
  vornel::console::LineEditor editor;
};

Typing typing_of(const benchmark::State& state) {
  return state.range(0) == 0 ? Typing::by_hand : Typing::ahead;
}

// 64 characters typed at the end of the line, then Enter.
void BM_TypeAtTheEnd(benchmark::State& state) {
  Rig rig;
  const std::string keys = std::string(64, 'x') + "\r";
  std::pair<long, long> work;
  for (auto _ : state) work = rig.work(keys, typing_of(state));
  state.counters["video_calls_per_key"] = static_cast<double>(work.first) / 64;
  state.counters["cells_per_key"] = static_cast<double>(work.second) / 64;
}
BENCHMARK(BM_TypeAtTheEnd)->ArgName("typed_ahead")->Arg(0)->Arg(1);

// 16 characters inserted at the start of a 60-character line: the extra work
// over the same line without them. By hand each one rewrites the tail; typed
// ahead they are one batch and one rewrite.
void BM_InsertBatchAtTheStart(benchmark::State& state) {
  Rig rig;
  const std::string line = std::string(60, 'a') + "\x0b\x12";  // Ctrl-K, Ctrl-R: insert at 0
  const std::string with_batch = line + std::string(16, 'b') + "\r";
  const std::string without = line + "\r";
  std::pair<long, long> extra;
  for (auto _ : state) {
    const auto full = rig.work(with_batch, typing_of(state));
    const auto base = rig.work(without, typing_of(state));
    extra = {full.first - base.first, full.second - base.second};
  }
  state.counters["video_calls"] = static_cast<double>(extra.first);
  state.counters["cells"] = static_cast<double>(extra.second);
}
BENCHMARK(BM_InsertBatchAtTheStart)->ArgName("typed_ahead")->Arg(0)->Arg(1);

}  // namespace
