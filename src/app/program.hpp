#pragma once

#include "base/runtime_error.hpp"
#include "base/text_storage.hpp"
#include "console/entry.hpp"
#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "dialogue/request_points.hpp"
#include "files/channels.hpp"
#include "platform/platform.hpp"

namespace vornel::app {

// Everything the program holds for its whole run, owned in one place. Each
// stage of the run is handed the pieces it works with.
struct Program {
  explicit Program(platform::Platform p)
      : platform(p), screen(p), editor(p, screen), entry(screen, editor), channels(p.dos) {}

  platform::Platform platform;
  console::Screen screen;
  console::LineEditor editor;
  console::Entry entry;
  files::Channels channels;
  base::TextStorage texts;
  // The dialogue's request point of the operation in progress: the location
  // that an error report names. Before the dialogue's first request (an error
  // of start-up), the start of its code.
  base::Location request{dialogue::kDialogueSegment, 0x0000};
};

// Start-up, the dialogue, and the ending; returns the exit status. Every
// failure comes to the same ordered end: its report, then the ending. An end
// asked from outside (platform::EndRequested) ends the dialogue in order too,
// with no report and no key prompt; asked at the ending's key prompt, it
// leaves run_program.
int run_program(Program& program);

}  // namespace vornel::app
