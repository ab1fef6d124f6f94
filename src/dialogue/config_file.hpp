#pragma once

#include <string_view>

#include "files/channels.hpp"
#include "lifetime/text.hpp"

namespace vornel {

// The installation's configuration: three items, read once at the start.
inline constexpr std::string_view kConfigurationFile = "oxvrnl.cfg";
inline constexpr int kConfigurationChannel = 1;

// Opens the configuration file on its channel for reading.
void open_configuration(Channels& channels);

// The next item of the configuration, as a text or as a number.
Text read_text_item(Channels& channels);
float read_number_item(Channels& channels);

}  // namespace vornel
