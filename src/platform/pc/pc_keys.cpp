#include "platform/pc/pc_keys.hpp"

#include <array>
#include <string_view>

namespace vornel::platform::pc {

namespace {

// Scan codes of the US layout for the printable ASCII characters: each key's
// characters, unshifted and shifted, from the key's scan code on.
constexpr std::array<std::uint8_t, 128> make_scan_codes() {
  std::array<std::uint8_t, 128> scans{};
  const auto keys = [&scans](std::string_view chars, std::uint8_t first) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      scans[static_cast<unsigned char>(chars[i])] = static_cast<std::uint8_t>(first + i);
    }
  };
  keys("1234567890-=", 0x02);
  keys("!@#$%^&*()_+", 0x02);
  keys("qwertyuiop[]", 0x10);
  keys("QWERTYUIOP{}", 0x10);
  keys("asdfghjkl;'`", 0x1E);
  keys("ASDFGHJKL:\"~", 0x1E);
  keys("\\zxcvbnm,./", 0x2B);
  keys("|ZXCVBNM<>?", 0x2B);
  keys(" ", 0x39);
  return scans;
}

constexpr std::array<std::uint8_t, 128> kScanCodes = make_scan_codes();

constexpr std::uint8_t kCursorScans[][3] = {
    {0x48, 0x8D, 0x98}, {0x50, 0x91, 0xA0}, {0x4D, 0x74, 0x9D}, {0x4B, 0x73, 0x9B},
    {0x47, 0x77, 0x97}, {0x4F, 0x75, 0x9F}, {0x52, 0x92, 0xA2}, {0x53, 0x93, 0xA3},
    {0x49, 0x84, 0x99}, {0x51, 0x76, 0xA1},
};

}  // namespace

std::uint8_t us_scan_code(std::uint8_t ch) {
  return ch < kScanCodes.size() ? kScanCodes[ch] : 0;
}

KeyWord ascii_key(std::uint8_t ch) {
  switch (ch) {
    case 0x00:
      return key_word(0x03, 0x00);  // Ctrl-2 (Ctrl-@)
    case 0x08:
    case 0x7F:
      return key_word(0x0E, 0x08);  // Backspace
    case 0x09:
      return key_word(0x0F, 0x09);
    case 0x0A:
      return key_word(0x1C, 0x0A);  // Ctrl-Enter
    case 0x0D:
      return key_word(0x1C, 0x0D);
    case 0x1B:
      return kEscKey;
    case 0x1C:
      return key_word(0x2B, 0x1C);
    case 0x1D:
      return key_word(0x1B, 0x1D);
    case 0x1E:
      return key_word(0x07, 0x1E);
    case 0x1F:
      return key_word(0x0C, 0x1F);
    default:
      // Ctrl with a letter gives the letter key's scan code.
      return key_word(us_scan_code(static_cast<std::uint8_t>(ch < 0x20 ? ch + 0x60 : ch)), ch);
  }
}

std::optional<KeyWord> alt_key(std::uint8_t ch) {
  switch (ch) {
    case 0x08:
    case 0x7F:
      return key_word(0x0E, 0x00);
    case 0x09:
      return key_word(0xA5, 0x00);
    case 0x0D:
      return key_word(0x1C, 0x00);
    case ' ':
      return key_word(0x39, ' ');
    default:
      break;
  }
  const std::uint8_t scan = us_scan_code(ch);
  if (scan == 0) return std::nullopt;
  // The top row: Alt-1 to Alt-= have scan codes of their own.
  if (scan <= 0x0D) return key_word(static_cast<std::uint8_t>(scan - 0x02 + 0x78), 0x00);
  return key_word(scan, 0x00);
}

KeyWord cursor_key(CursorKey key, Modifiers held) {
  const auto& scans = kCursorScans[static_cast<int>(key)];
  return key_word(held.alt ? scans[2] : held.ctrl ? scans[1] : scans[0], 0x00);
}

KeyWord function_key(int n, Modifiers held) {
  constexpr std::uint8_t kBeforeF1[] = {0x3A, 0x53, 0x5D, 0x67};   // F1 to F10 follow
  constexpr std::uint8_t kBeforeF11[] = {0x84, 0x86, 0x88, 0x8A};  // F11 and F12 follow
  const int form = held.alt ? 3 : held.ctrl ? 2 : held.shift ? 1 : 0;
  const int scan = n <= 10 ? kBeforeF1[form] + n : kBeforeF11[form] + n - 10;
  return key_word(static_cast<std::uint8_t>(scan), 0x00);
}

}  // namespace vornel::platform::pc
