#pragma once

#include <string_view>

#include "base/text.hpp"
#include "base/text_storage.hpp"
#include "files/channels.hpp"

namespace vornel::dialogue {

// The installation's configuration: three items, read once at the start.
inline constexpr std::string_view kConfigurationFile = "oxvrnl.cfg";
inline constexpr int kConfigurationChannel = 1;

// Opens the configuration file on its channel for reading.
void open_configuration(files::Channels& channels);

// The next item of the configuration, as a text or as a number.
base::Text read_text_item(files::Channels& channels, base::TextStorage& storage);
float read_number_item(files::Channels& channels, base::TextStorage& storage);

}  // namespace vornel::dialogue
