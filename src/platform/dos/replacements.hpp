#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos/dos_errors.hpp"
#include "platform/dos/handle_table.hpp"
#include "platform/dos/host_files.hpp"

namespace vornel::platform::dos {

// How a disk file reaches the other programs of the installation whole.
//
// A file cut at its start, and a file that a create makes or empties, is
// written as a replacement: a new file beside it under a private name,
// which takes the file's name in one step at the close. A reader meets the
// old file or the new one whole, never an empty or a half-written one, and
// a write that fails leaves the old file as it was. A file is written in
// place where no replacement can be made beside it (a directory that may
// not be written, no handle left) or where it has other names that must
// keep showing it (hard links); at its close its name must still name it,
// else the bytes reached no one.
//
// A missing file made by a create and closed is not published at once: the
// open that follows it (DOS's way of holding a file in compatibility mode)
// takes it up again, so the name never shows it empty. Any other call
// publishes it first.
class Replacements {
 public:
  Replacements(HostFiles& files, DosErrors& errors) : files_(files), errors_(errors) {}

  // A cut at the start of `file`, which no other handle of this run
  // reaches: its replacement begins, or it is written in place. The host's
  // error where neither can be.
  HostError begin(OpenFile& file);
  // A create of the missing file `path` (or of one gone, `over_gone`, see
  // HostFiles::begin_replacement): the replacement that stands for it, or
  // none where the host cannot make one (the file is then made as it is).
  std::optional<OpenFile> create(const HostPath& path, bool read_only, bool over_gone = false);
  // At the close of a written file: its replacement published, given up or
  // written in place, or, written in place, its name checked. The host
  // files stay open.
  std::uint16_t finish(OpenFile& file);
  // Gives up the replacement of a file that is abandoned at a failure.
  void abandon(OpenFile& file);

  // A created file closed before anything else happened: held back, open.
  void hold_created(OpenFile file) { created_.push_back(std::move(file)); }
  // The held-back file of `path`, or of the DOS path `dos_path` the create
  // was given, taken up again by an open.
  std::optional<OpenFile> take_created(const HostPath& path);
  std::optional<OpenFile> take_created(std::string_view dos_path);
  // Publishes every held-back file and closes it; whether there was one.
  bool publish_created();

 private:
  std::optional<OpenFile> take_first(const std::function<bool(const OpenFile&)>& wanted);
  std::uint16_t write_in_place(OpenFile& file);
  std::uint16_t copy_into(HostFile from, HostFile to);
  bool names_written_file(const OpenFile& file);

  HostFiles& files_;
  DosErrors& errors_;
  std::vector<OpenFile> created_;
};

}  // namespace vornel::platform::dos
