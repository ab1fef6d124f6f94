#pragma once

#include <cstdint>

#include "base/text_storage.hpp"

namespace vornel::lifetime {

// The program's one data area of at most 64 KB: the fixed data, then the
// stack, then the text storage up to the end of the area.
inline constexpr std::uint32_t kDataAreaLimit = 0x10000;
inline constexpr std::uint32_t kFixedData = 2368;
inline constexpr std::uint32_t kStackSize = 2048;
inline constexpr std::uint32_t kStackTop = kFixedData + kStackSize;
static_assert(kDataAreaLimit - kStackTop == base::TextStorage::kCapacity,
              "the text storage takes the rest of a full data area");

// The least stack that must be left when the dialogue starts.
inline constexpr std::uint16_t kLeastStackRoom = 10;

}  // namespace vornel::lifetime
