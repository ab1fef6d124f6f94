#include "dialogue/page_file.hpp"

#include "base/runtime_error.hpp"
#include "files/sequential.hpp"

namespace vornel::dialogue {

using base::Ending;
using base::join;
using base::raise_error;
using base::Text;
using files::ChannelMode;
using files::Channels;
using files::ChannelWriter;
using files::kDefaultRecordLength;
namespace err = base::err;

Text page_file_name(std::string_view page_dir, std::string_view node_text) {
  return join(join(page_dir, kPageFileInfix), node_text);
}

void open_page_file(Channels& channels, std::string_view name, std::string_view node_text) {
  // The node entry names a node, never a path: a separator or a drive colon
  // in it could lead the page line out of the page directory into any file.
  if (node_text.find_first_of("\\/:") != std::string_view::npos) {
    raise_error(err::bad_file_name);
  }
  channels.open(name, kPageChannel, kDefaultRecordLength, ChannelMode::output);
}

void write_page_line(Channels& channels, std::string_view sender_name,
                     std::string_view message_text) {
  ChannelWriter writer(channels, kPageChannel);
  writer.print(sender_name, Ending::none);
  writer.print(kPageLineSeparator, Ending::none);
  writer.print(message_text, Ending::line_end);
}

}  // namespace vornel::dialogue
