#pragma once

#include <string>
#include <string_view>

#include "platform/sim/dos_faults.hpp"
#include "support/dos_request_print.hpp"
#include "support/sim_program.hpp"

namespace vornel::testing {

// What a paging of node 3 with "Hello" shows, redirected, up to the message.
inline constexpr std::string_view kTranscriptToMessage =
    "\r\nVornel Version 1.1 by Oxbarrow\r\n\r\n"
    "Enter node # to page: 3\r\n"
    "Enter your one line message up to 60 characters.\r\n"
    "Enter a blank line to abort.\r\n"
    "> Hello\r\n";
inline constexpr std::string_view kSentReport = "\r\n** MESSAGE SENT TO NODE 3 **\r\n";

// The report of a numbered error at an address of the dialogue's code.
inline std::string report(std::string_view text, std::string_view offset) {
  return "\r\n" + std::string(text) + " in module VRNL11   at address 0E3C:" + std::string(offset) +
         "\r\n";
}

// A configuration whose page directory is NODES\ and highest node 8.
inline std::string configuration(std::string_view sender_name = "The Sysop") {
  return "NODES\\\r\n" + std::string(sender_name) + "\r\n8\r\n";
}

// A paging of node 3 with the message "Hello", standard input and output
// redirected; the page file is NODES/PAGE.003.
struct PagingRun {
  explicit PagingRun(std::string_view sender_name = "The Sysop") {
    sim.file("oxvrnl.cfg", configuration(sender_name));
    sim.dir.mkdir("WORK/NODES");
    sim.sim.dos.redirect_input("3\rHello\r");
    sim.sim.dos.redirect_output();
  }

  // Runs the program; its transcript.
  const std::string& run() {
    sim.run();
    return sim.sim.dos.output();
  }
  platform::sim::DosFaults& faults() { return sim.sim.dos.faults(); }
  std::string page_file() const { return sim.read("NODES/PAGE.003"); }
  bool page_file_exists() const { return sim.exists("NODES/PAGE.003"); }

  SimProgram sim;
};

}  // namespace vornel::testing
