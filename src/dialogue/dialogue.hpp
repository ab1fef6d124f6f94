#pragma once

#include "base/runtime_error.hpp"
#include "base/text_storage.hpp"
#include "console/entry.hpp"
#include "console/screen.hpp"
#include "files/channels.hpp"

namespace vornel::dialogue {

// What the dialogue works with: the console, the channels, the text
// storage, and the request point that an error report names.
struct DialogueContext {
  console::Screen& screen;
  console::Entry& entry;
  files::Channels& channels;
  base::TextStorage& texts;
  base::Location& request;
};

// The paging dialogue, from the configuration to the closing report; true
// when a message was sent, false when the operator left the message blank.
bool run_dialogue(const DialogueContext& context);

}  // namespace vornel::dialogue
