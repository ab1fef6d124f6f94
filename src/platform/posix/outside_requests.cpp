#include "platform/posix/outside_requests.hpp"

#include "platform/end_requested.hpp"

namespace vornel::platform::posix {

void OutsideRequests::serve() {
  if (!terminal_.any_request()) return;
  if (terminal_.end_signal() != 0) throw EndRequested{};
  if (terminal_.take_stop_request()) {
    video_.present();
    terminal_.stop_process();
    video_.redraw_below();
  } else if (terminal_.take_continued()) {
    terminal_.take_again();
    video_.redraw_below();
  }
  if (terminal_.take_resized()) video_.redraw_resized();
}

}  // namespace vornel::platform::posix
