#pragma once

#include <string_view>

#include "base/text.hpp"
#include "files/channels.hpp"

namespace vornel::dialogue {

// A page file carries one line to one node: sender, " says: ", message.
inline constexpr std::string_view kPageFileInfix = "page.00";
inline constexpr std::string_view kPageLineSeparator = " says: ";
inline constexpr int kPageChannel = 2;

// The page directory, "page.00" and the node entry joined, unchecked: the
// name rules at the open keep only the entry's first character.
base::Text page_file_name(std::string_view page_dir, std::string_view node_text);

// Opens the page file for writing on its channel; an existing file is
// replaced when the channel is closed. A node entry that holds \, / or :
// is refused with error 64 "Bad file name".
void open_page_file(files::Channels& channels, std::string_view name, std::string_view node_text);

// Writes the page line into the channel's buffer.
void write_page_line(files::Channels& channels, std::string_view sender_name,
                     std::string_view message_text);

}  // namespace vornel::dialogue
