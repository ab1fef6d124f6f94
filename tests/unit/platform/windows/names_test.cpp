/*
 * Checks both directions between a Win32 path and a HostPath: splitting into volume and names,
 * then joining them again.
 */
#include "platform/windows/names.hpp"

#include <gtest/gtest.h>

namespace vornel::platform::windows {
namespace {

using dos::HostPath;

TEST(WinNames, AHostPathIsItsVolumeAndTheNamesBelowIt) {
  struct Case {
    const wchar_t* win32;
    HostPath host;
    // Differs from win32 where separators are tidied: "d:/bbs//nodes/" comes back as
    // "d:\bbs\nodes", while a bare root keeps its backslash.
    const wchar_t* joined;  // the Win32 path of the host path
  };
  const Case cases[] = {
      {L"C:\\BBS\\NODES", {"C:", {"BBS", "NODES"}}, L"C:\\BBS\\NODES"},
      {L"C:\\", {"C:", {}}, L"C:\\"},
      {L"d:/bbs//nodes/", {"d:", {"bbs", "nodes"}}, L"d:\\bbs\\nodes"},
      {L"\\\\server\\share\\bbs", {"\\\\server\\share", {"bbs"}}, L"\\\\server\\share\\bbs"},
      {L"\\\\?\\C:\\bbs", {"\\\\?\\C:", {"bbs"}}, L"\\\\?\\C:\\bbs"},
      {L"C:\\Caf\u00e9", {"C:", {"Caf\xc3\xa9"}}, L"C:\\Caf\u00e9"},
  };
  for (const Case& c : cases) {
    // Names are held as UTF-8, so U+00E9 must become the bytes C3 A9.
    EXPECT_EQ(host_path_of(c.win32), c.host) << narrow_name(c.win32);
    EXPECT_EQ(win32_path(c.host), c.joined) << narrow_name(c.win32);
  }
}

}  // namespace
}  // namespace vornel::platform::windows
