/*
 * Reads the configuration field by field from its channel, which open_configuration must have
 * opened first.
 */
#include "dialogue/config_file.hpp"

#include "fields/field_scanner.hpp"
#include "files/sequential.hpp"

namespace vornel::dialogue {

using base::Text;
using base::TextStorage;
using fields::number_field;
using fields::text_field;
using files::ChannelMode;
using files::ChannelReader;
using files::Channels;
using files::kDefaultRecordLength;

void open_configuration(Channels& channels) {
  channels.open(kConfigurationFile, kConfigurationChannel, kDefaultRecordLength,
                ChannelMode::input);
}

// The item is simply the next field in the file, so the order of calls decides which value is
// which.
Text read_text_item(Channels& channels, TextStorage& storage) {
  ChannelReader reader(channels, kConfigurationChannel);
  return text_field(reader, storage);
}

float read_number_item(Channels& channels, TextStorage& storage) {
  ChannelReader reader(channels, kConfigurationChannel);
  return number_field(reader, storage);
}

}  // namespace vornel::dialogue
