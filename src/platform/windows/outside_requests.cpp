/*
 * Each wait first shows the screen and serves requests, so an end of the run throws before the
 * thread blocks.
 */
#include "platform/windows/outside_requests.hpp"

#include "platform/end_requested.hpp"

namespace vornel::platform::windows {

void WinRequests::serve(bool breaks_are_keys) {
  if (lifetime_.end_requested()) throw EndRequested{};
  if (!breaks_are_keys && lifetime_.take_break()) throw EndRequested{};
  if (!console_.is_open()) return;
  const std::pair<int, int> size = console_.size();
  // The first size seen is only remembered, since size_ is still empty.
  if (size_ && *size_ != size) video_.redraw_resized();
  size_ = size;
}

void WinRequests::wait(HANDLE handle, DWORD ms, bool breaks_are_keys) {
  if (console_.is_open()) video_.present();
  serve(breaks_are_keys);
  const HANDLE handles[] = {lifetime_.wake_event(), handle};
  // An invalid handle would make the whole wait fail at once.
  const DWORD count = handle == INVALID_HANDLE_VALUE ? 1 : 2;
  ::WaitForMultipleObjects(count, handles, FALSE, ms);
}

}  // namespace vornel::platform::windows
